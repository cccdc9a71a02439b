// soak_probe: prints the handle and thread counts of every process of a given file name, one line each.
#include <windows.h>
#include <tlhelp32.h>
#include <winternl.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// The records of SystemHandleInformation (class 16), which the SDK headers leave out.
struct HandleEntry {
  ULONG ownerProcessId;
  BYTE objectType;
  BYTE flags;
  USHORT value;
  PVOID object;
  ACCESS_MASK access;
};
struct HandleTable {
  ULONG count;
  HandleEntry entries[1];
};

const ULONG kSystemHandleInformation = 16;
const NTSTATUS kInfoLengthMismatch = NTSTATUS(0xC0000004L);

// The system-wide handle table. GetProcessHandleCount answers 0 for every process under Wine; the table
// lists each handle with its owner there as on Windows.
bool ReadHandleTable(std::vector<BYTE>& buffer) {
  buffer.resize(1 << 20);
  for (int attempt = 0; attempt < 8; ++attempt) {
    ULONG needed = 0;
    const NTSTATUS status = NtQuerySystemInformation(SYSTEM_INFORMATION_CLASS(kSystemHandleInformation), buffer.data(),
                                                     ULONG(buffer.size()), &needed);
    if (status == 0) return true;
    if (status != kInfoLengthMismatch) return false;
    buffer.resize(buffer.size() * 2 > needed ? buffer.size() * 2 : needed + 4096);
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: soak_probe PROGRAM.exe\n");
    return 2;
  }
  std::vector<BYTE> table;
  const bool haveHandles = ReadHandleTable(table);
  const HandleTable* handles = reinterpret_cast<const HandleTable*>(table.data());
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return 1;
  PROCESSENTRY32 entry = {};
  entry.dwSize = sizeof entry;
  int found = 0;
  for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry)) {
    if (_stricmp(entry.szExeFile, argv[1]) != 0) continue;
    long count = -1;
    if (haveHandles) {
      count = 0;
      for (ULONG i = 0; i < handles->count; ++i)
        if (handles->entries[i].ownerProcessId == entry.th32ProcessID) ++count;
    }
    printf("pid=%lu handles=%ld threads=%lu\n", entry.th32ProcessID, count, entry.cntThreads);
    ++found;
  }
  CloseHandle(snapshot);
  return found ? 0 : 1;
}
