// A second process that uses the driver from one named event to another.
#include "OsWindows.h"
#include "ZELLib.h"

int main() {
  const KernelHandle joined(OpenEventW(EVENT_ALL_ACCESS, FALSE, L"DriverUserJoined"));
  const KernelHandle leave(OpenEventW(EVENT_ALL_ACCESS, FALSE, L"DriverUserLeave"));
  if (HWAPIInitialize() != RET_SUCCESS) return 1;
  SetEvent(joined.get());
  WaitForSingleObject(leave.get(), 60'000);
  return HWAPITerminate() == RET_SUCCESS ? 0 : 1;
}
