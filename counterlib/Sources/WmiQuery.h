#pragma once

#include <windows.h>

#include <wbemidl.h>

#include "OsWindows.h"

// One WMI lookup on one thread: execute a query, move to an object, read its properties. The texts
// handed out are the caller's, to be released with os_free.
class WmiQuery {
 public:
  WmiQuery() = default;
  WmiQuery(const WmiQuery&) = delete;
  ~WmiQuery() { Clear(); }

  // Succeeds once connected, even where WMI refuses the query: there are no objects then. Throws
  // std::bad_alloc.
  ReturnStatus_t ExecuteWmiQuery(const char* wmiNamespace, const char* query);

  // Fails where no object is left, but succeeds where there never was a result.
  ReturnStatus_t NextWmiObject();

  // Integers, strings, booleans, and arrays of integers or strings joined with "; ". A value of
  // another type gives null with RET_SUCCESS as the status.
  char* GetWmiPropertyText(const char* propertyName, std::uint32_t* status);

  static char* FormatIntText(std::int32_t value);

  // One byte per character up to U+00FF; a text with any other character comes out empty.
  static char* BstrToMultiByte(const wchar_t* text);

 private:
  static void ReleaseInterface(IUnknown* object) { object->Release(); }
  template <class Interface>
  using ComPointer = UniqueHandle<Interface*, ReleaseInterface>;

  void Clear();

  ComPointer<IWbemLocator> locator;
  ComPointer<IWbemServices> services;
  ComPointer<IEnumWbemClassObject> enumerator;
  ComPointer<IWbemClassObject> currentObject;
  bool comInitialized = false;
};
