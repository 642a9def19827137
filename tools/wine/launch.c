// launch.exe PROGRAM [ARGUMENTS] runs the program and writes its process id, then its exit code, as two lines into the
// file that KIV_LAUNCH_STATUS names. Linux itself sees only the low 8 bits of an exit code.

#include <stdio.h>
#include <windows.h>

static wchar_t* AfterFirstWord(wchar_t* text) {
  for (BOOL quoted = FALSE; *text && (quoted || *text != L' '); ++text) quoted ^= *text == L'"';
  while (*text == L' ') ++text;
  return text;
}

int wmain(void) {
  FILE* status = _wfopen(_wgetenv(L"KIV_LAUNCH_STATUS"), L"wbN");
  if (!status) return 1;

  STARTUPINFOW startup = {.cb = sizeof startup,
                          .dwFlags = STARTF_USESTDHANDLES,
                          .hStdInput = GetStdHandle(STD_INPUT_HANDLE),
                          .hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE),
                          .hStdError = GetStdHandle(STD_ERROR_HANDLE)};
  PROCESS_INFORMATION process;
  if (!CreateProcessW(NULL, AfterFirstWord(GetCommandLineW()), NULL, NULL, TRUE, 0, NULL, NULL, &startup, &process)) {
    fprintf(stderr, "The program could not be started: error %lu\n", GetLastError());
    return 1;
  }
  fprintf(status, "%lu\n", process.dwProcessId);
  fflush(status);

  DWORD code = 0;
  WaitForSingleObject(process.hProcess, INFINITE);
  GetExitCodeProcess(process.hProcess, &code);
  fprintf(status, "%lu\n", code);
  return fclose(status);
}
