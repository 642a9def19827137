"""The plural rules of language files, read as the interface reads them (src/ui/lng/plural_expr.cpp).

The expressions are C's over the number n, with ?: || && == != < <= > >= + - % and brackets, unsigned decimal constants
and no unary operators. Unlike in C, a chain of operators of one level groups to the right. Arithmetic is on signed
64-bit numbers, and a remainder needs a left side of at least 0 and a right side above 0.
"""

import dataclasses

# From the loosest binding to the tightest; the primary level comes last.
LEVELS = [["?"], ["||"], ["&&"], ["==", "!="], ["<=", "<", ">=", ">"], ["+", "-"], ["%"]]
# An operator stands before those that it begins with, as the tokenizer tries them.
OPERATORS = [operator for level in LEVELS for operator in level]
SINGLE = "n():"
DIGITS = "0123456789"
SPACE = " \t\r\n"
DEEPEST_NESTING = 100
LARGEST_CONSTANT = 0xFFFFFFFF
WORD = 1 << 64


class RuleError(ValueError):
    """As the interface would explain it: "At position 3: Expected token ')'"."""


def _signed(value):
    value %= WORD
    return value - WORD if value >= WORD // 2 else value


@dataclasses.dataclass
class Node:
    kind: str  # "constant", "n", or an operator
    constant: int = 0
    operands: tuple = ()

    def evaluate(self, n):
        if self.kind == "constant":
            return self.constant
        if self.kind == "n":
            return n
        first = self.operands[0].evaluate(n)
        if self.kind == "?":
            return self.operands[1 if first != 0 else 2].evaluate(n)
        if (self.kind == "&&" and first == 0) or (self.kind == "||" and first != 0):
            return int(first != 0)
        second = self.operands[1].evaluate(n)
        if self.kind == "%":
            if first < 0 or second <= 0:
                raise RuleError(f"n = {n} gives a remainder of {first} by {second}")
            return first % second
        return {"+": lambda: _signed(first + second), "-": lambda: _signed(first - second),
                "&&": lambda: int(second != 0), "||": lambda: int(second != 0),
                "==": lambda: int(first == second), "!=": lambda: int(first != second),
                "<": lambda: int(first < second), "<=": lambda: int(first <= second),
                ">": lambda: int(first > second), ">=": lambda: int(first >= second)}[self.kind]()


class _Parser:
    def __init__(self, text):
        self.text, self.position, self.token = text, 0, ""

    def fail(self, error):
        raise RuleError(f"At position {self.position}: {error}")

    def advance(self):
        rest = self.text[self.position:].lstrip(SPACE)
        self.position = len(self.text) - len(rest)
        self.token = ""
        if not rest:
            return
        if rest[0] in SINGLE:
            length = 1
        else:
            operator = next((operator for operator in OPERATORS if rest.startswith(operator)), "")
            length = len(operator) or len(rest) - len(rest.lstrip(DIGITS))
        self.token = rest[:length]
        if not self.token:
            self.fail("Unexpected character")
        if self.token[0] == "0" and len(self.token) > 1:
            self.position += 1
            self.fail("Number has '0' prefix; octal mode not supported")
        self.position += length

    def expect(self, token, error):
        if self.token != token:
            self.fail(error)
        self.advance()

    def parse(self, level, depth):
        if depth > DEEPEST_NESTING:
            self.fail("Expression is nested too deeply")
        if level == len(LEVELS):
            return self.primary(depth)
        node = self.parse(level + 1, depth)
        if self.token not in LEVELS[level]:
            return node
        kind = self.token
        self.advance()
        second = self.parse(level, depth + 1)
        if kind != "?":
            return Node(kind, operands=(node, second))
        self.expect(":", "Expected token ':'")
        return Node(kind, operands=(node, second, self.parse(level, depth + 1)))

    def primary(self, depth):
        if self.token == "(":
            self.advance()
            node = self.parse(0, depth + 1)
            self.expect(")", "Expected token ')'")
            return node
        if self.token == "n":
            self.advance()
            return Node("n")
        if not self.token or self.token[0] not in DIGITS:
            self.fail("Unexpected token")
        if int(self.token) > LARGEST_CONSTANT:
            self.fail("Value of constant is too large")
        node = Node("constant", int(self.token))
        self.advance()
        return node


def compile_rule(text):
    """The rule's tree, or RuleError."""
    parser = _Parser(text)
    parser.advance()
    node = parser.parse(0, 0)
    if parser.token:
        parser.fail("Unexpected trailing tokens")
    return node
