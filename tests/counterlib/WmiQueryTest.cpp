/*
 * Checks how WMI properties are turned into text, first with the system's real WMI and then with a
 * simulated one that delivers chosen values. A caller runs a query, steps to an object and then
 * asks for properties by name; Property returns the status and text of that last step together.
 */
#include "WmiQuery.h"

#include <gmock/gmock.h>
#include <oleauto.h>

#include <cstring>

#include "Wmi.h"

namespace {

using namespace testing;

std::pair<std::uint32_t, std::string> Property(WmiQuery& query, const char* name) {
  std::uint32_t status = 0;
  // The returned text belongs to the caller, and a null pointer is shown as "(null)".
  const OsPtr<char> text(query.GetWmiPropertyText(name, &status));
  return {status, text ? text.get() : "(null)"};
}

template <class Value>
VARIANT Variant(VARTYPE type, Value value) {
  VARIANT variant{};
  variant.vt = type;
  // The members of the union share one address, so copying the bytes there sets whichever member
  // the type selects.
  std::memcpy(&variant.llVal, &value, sizeof value);
  return variant;
}

template <class Element>
VARIANT Array(VARTYPE type, std::vector<Element> elements) {
  // The lower bound is 5, so a reader that assumes indexes start at 0 would fail.
  SAFEARRAY* array = SafeArrayCreateVector(type, 5, elements.size());
  std::ranges::copy(elements, static_cast<Element*>(array->pvData));
  return Variant(VT_ARRAY | type, array);
}

TEST(WmiQuery, ReadsFromTheSystemsOwnWmi) {
  WmiQuery query;
  EXPECT_EQ(query.NextWmiObject(), RET_SUCCESS);
  EXPECT_EQ(query.ExecuteWmiQuery("ROOT\\CIMV2", nullptr), RET_INVALID_PARAM);
  EXPECT_EQ(query.ExecuteWmiQuery("ROOT\\NOWHERE", "SELECT * FROM Win32_OperatingSystem"),
            RET_FAILURE);

  ASSERT_EQ(query.ExecuteWmiQuery("ROOT\\CIMV2", "SELECT * FROM Win32_OperatingSystem"),
            RET_SUCCESS);
  ASSERT_EQ(query.NextWmiObject(), RET_SUCCESS);
  EXPECT_THAT(Property(query, "Caption"), Pair(1, HasSubstr("Windows")));
  EXPECT_THAT(Property(query, "Primary"), Pair(1, "TRUE"));
  EXPECT_THAT(Property(query, "OSType"), Pair(1, "18"));
  EXPECT_THAT(Property(query, "Missing"), Pair(5, "(null)"));
  EXPECT_THAT(Property(query, nullptr), Pair(2, "(null)"));

  // There is a single operating system object, so the second step fails and no current object
  // remains to read from.
  EXPECT_EQ(query.NextWmiObject(), RET_FAILURE);
  EXPECT_THAT(Property(query, "Caption"), Pair(2, "(null)"));
}

TEST(WmiQuery, WritesEachValueTypeAsText) {
  standin::Faults faults;
  standin::Wmi wmi(standin::kThisProgram, faults);
  // Created after the simulated WMI, so it is destroyed while that still exists.
  WmiQuery query;
  ASSERT_EQ(
      query.ExecuteWmiQuery("ROOT\\CIMV2", "SELECT * FROM Win32_PnPEntity Where deviceid Like '%'"),
      RET_SUCCESS);
  ASSERT_EQ(query.NextWmiObject(), RET_SUCCESS);

  // The letter é fits in Latin-1 and becomes the byte E9, but the euro sign does not, and the
  // whole text comes back empty. A type without a text form, or an empty array, gives a null text
  // with status 1. Null strings inside an array are skipped without leaving a separator.
  const std::pair<VARIANT, const char*> cases[] = {
      {Variant(VT_I2, SHORT{-5}), "-5"},
      {Variant(VT_I4, LONG{INT32_MIN}), "-2147483648"},
      {Variant(VT_UI1, BYTE{200}), "200"},
      {Variant(VT_BOOL, SHORT{0x100}), "FALSE"},
      {Variant(VT_BSTR, SysAllocString(L"café")), "caf\xE9"},
      {Variant(VT_BSTR, SysAllocString(L"5 €")), ""},
      {Variant(VT_R8, 1.5), "(null)"},
      {Variant(VT_NULL, 0), "(null)"},
      {Array<LONG>(VT_I4, {1, 22, 333}), "1; 22; 333"},
      {Array<LONG>(VT_I4, {}), "(null)"},
      {Array<BSTR>(VT_BSTR,
                   {nullptr, SysAllocString(L"abcdefghij"), nullptr, SysAllocString(L"k")}),
       "abcdefghij; k"},
  };
  for (const auto& c : cases) {
    // This is a plain struct copy, so a string or array is passed on by pointer.
    wmi.otherProperty = [&](VARIANT& value) { value = c.first; };
    EXPECT_THAT(Property(query, "Value"), Pair(1, c.second));
  }
}

}  // namespace
