#pragma once

#include <functional>
#include <string>

#include "Faults.h"
#include "Hardware.h"
#include "ImportRedirect.h"

struct tagVARIANT;

namespace standin {

// WMI, as far as the query for a Plug and Play device by its identifier goes.
class Wmi {
 public:
  struct Device {
    std::wstring id;
    std::wstring name;
  };

  Wmi(HMODULE module, Faults& plannedFaults);

  // Live interfaces, values that were not cleared, and COM initialisations that were not balanced.
  int OpenObjects() const { return liveObjects + liveValues + initializations; }

  std::vector<Device> devices = {
      {LR"(PCI\VEN_1F2A&DEV_0A5C&SUBSYS_1E4D0003&REV_04\3&1A2B3C4D&0&50)", L"Olvex(R) Bridge"},
      {kNpuPnpId, kNpuName},
  };
  // Where set, supplies every property other than "Name".
  std::function<void(tagVARIANT& value)> otherProperty;
  std::wstring latestQuery;

 private:
  struct Object;

  Faults& faults;
  int liveObjects = 0;
  int liveValues = 0;
  int initializations = 0;
  ImportRedirects redirects;
};

}  // namespace standin
