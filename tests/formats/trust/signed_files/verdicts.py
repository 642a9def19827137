"""What signed_file_probe reports."""

MISMATCH, MALFORMED_SIGNATURE, NOT_SIGNED, UNSUPPORTED = 0xA0018FA6, 0xA0018FA7, 0xA0018FB6, 0xA0018FB8
MALFORMED_FILE, INVALID_DATA, NOT_FOUND, END_OF_DATA = 0xA0018FD8, 0xE0010045, 0xE001004C, 0xE001018B

ACCEPTED = {"open": 0, "integrity": 0, "verdict": 0}
UNSIGNED = {"open": 0, "integrity": NOT_SIGNED, "verdict": INVALID_DATA}
UNTRUSTED = {"open": 0, "integrity": 0, "verdict": INVALID_DATA}


def refused(code):
    return {"open": 0, "integrity": code, "verdict": code}
