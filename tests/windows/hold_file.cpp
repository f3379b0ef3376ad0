// tavrin-hold-file FILE: a second program for the tests. Opens FILE for
// reading and writing without sharing, as an acquisition program might,
// writes 'y' (or 'n' when the open failed) to stdout and keeps the file
// open until stdin ends.
#include "tavrin/windows_api.h"

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) return 2;
  const HANDLE file =
      CreateFileW(argv[1], GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  const char answer = file != INVALID_HANDLE_VALUE ? 'y' : 'n';
  DWORD count = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), &answer, 1, &count, nullptr);
  char byte;
  while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), &byte, 1, &count, nullptr) && count > 0) {
  }
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  return answer == 'y' ? 0 : 1;
}
