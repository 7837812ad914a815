/*
 * Checks how providers and their child nodes come into being and what happens when that fails. The
 * API object looks up a factory by id, the factory builds a delegate from schema, configuration
 * and capability texts, and the provider then asks the host to create the children that its
 * configuration lists. TestHost records notices and created nodes, and its onCreateNode hook lets
 * a test refuse a child. The last tests follow an exception from that hook to the class in which
 * the caller receives it.
 */
#include <typeindex>

#include "BuiltInSchemas.h"
#include "ProviderApi.h"
#include "TestDelegate.h"

namespace Yzo {
namespace {

using namespace testing;

TEST(ProviderApi, CopiesTheManifestOnlyWhereItFits) {
  const ProviderFactoryTable table;
  ProviderApi api("abc", &table);
  std::uint32_t size = 0;
  // A null buffer asks for the size: "abc" needs 4 bytes with its terminator.
  EXPECT_EQ(api.GetManifest(nullptr, &size), 3);
  EXPECT_EQ(size, 4u);

  char buffer[9] = "-";
  // The assignment yields the variable itself, so the call gets its address with 3 already stored.
  // One byte too few leaves the buffer untouched.
  EXPECT_EQ(api.GetManifest(buffer, &(size = 3)), 3);
  EXPECT_STREQ(buffer, "-");
  for (const std::uint32_t capacity : {4, 9}) {
    EXPECT_EQ(api.GetManifest(buffer, &(size = capacity)), 0);
    EXPECT_STREQ(buffer, "abc");
    // On success the size keeps the given capacity and does not become the length copied.
    EXPECT_EQ(size, capacity);
  }
}

TEST(ProviderApi, CreatesOnlyKnownIdsWithAFramework) {
  const ProviderFactory factory = [](IFramework* framework, const std::string& config) {
    return new ProviderBase(
        std::make_unique<ProviderDelegate>(framework, SchemaTexts{}, config, "{}"));
  };
  // The null factory stands for an id that is listed but cannot be created.
  const ProviderFactoryTable table = {
      {"Id", factory}, {"Empty", nullptr}, {"Olvex.Yzo.Framework", factory}};
  TestHost host;
  IProviderApi* api = new ProviderApi("", &table);

  // Three refusals with the same error: ids are case-sensitive, an entry needs a factory, and an
  // ordinary provider needs a framework.
  const std::pair<IFramework*, std::string> refused[] = {
      {&host, "id"}, {&host, "Empty"}, {nullptr, "Id"}};
  for (const auto& call : refused) {
    EXPECT_THAT([&] { api->CreateInstance(call.first, call.second, "{}"); },
                Fails<FrameworkException>(100, "Failed to create instance of " + call.second));
  }
  // The framework's own id is let through without a framework pointer, so this error comes from
  // further inside, with another class and code.
  EXPECT_THAT([&] { api->CreateInstance(nullptr, "Olvex.Yzo.Framework", "{}"); },
              Fails<ProviderException>(50000, "Framework pointer is null"));

  const ProviderRef provider = HoldNew(api->CreateInstance(&host, "Id", "{}"));
  // The provider must go on working after the API object that created it is gone.
  ProviderApiDestroy(api);
  ProviderApiDestroy(nullptr);
  EXPECT_EQ(provider->GetValue(""), "null");
}

TEST(Delegate, DerivesGenericEventsAndAnnouncesEachSchema) {
  TestHost host;
  const ProviderDelegate delegate(&host,
                                  {{DATA, kDataSchema},
                                   {EVENT, R"({"properties":{"B":{"title":"own"}}})"},
                                   {MessageKind(7), "{}"}},
                                  "null", "[]");

  const auto notice = [](const std::string& kind) {
    return R"({"NamespaceChanged":{"ProviderSchemaChanged":{"instance":"Stats","schema_type":")" +
           kind + "\"}}}";
  };
  // One notice is sent per schema text, in the order given, and a kind without a name is announced
  // as NONE.
  EXPECT_THAT(host.notices.Entries(), ElementsAre(notice("DATA"), notice("EVENT"), notice("NONE")));

  const Json& events = delegate.GetSchema(EVENT).at("properties");
  // The event schema names just B, so the other two events are derived from the data schema. B's
  // own definition wins and stays as written.
  EXPECT_EQ(events.size(), 3u);
  EXPECT_EQ(events.at("B").dump(), R"({"title":"own"})");
  EXPECT_EQ(events.at("A"), Json::parse(R"({
    "type":"object", "required":["TriggerType","CurrentValue"], "additionalProperties":false,
    "properties":{"TriggerType":{"type":"string","enum":["Sampling"]}, "CurrentValue":{"type":"number"},
                  "CurrentTime":{"type":"integer","format":"time-stamp"}}})"));
  // Kinds that received no text fall back to the default schema, whereas the number 6 below has
  // none.
  for (const MessageKind kind : {COMMAND, RESULT, INIT})
    EXPECT_EQ(delegate.GetSchema(kind), DefaultMessageSchema);
  EXPECT_TRUE(delegate.GetSchema(MessageKind(6)).is_null());
  EXPECT_EQ(delegate.GetInstanceConfig().dump(), R"({"init":{}})");
}

TEST(Delegate, RefusesBadConstructorTexts) {
  TestHost host;
  const auto creating = [&](const char* schema, const char* config, const char* capabilities) {
    return [=, &host] { ProviderDelegate(&host, {{DATA, schema}}, config, capabilities); };
  };
  const std::string failed = "Failed to validate against JSON schema: ";
  EXPECT_THAT(creating("{}", "x", "{}"), Throws<Json::parse_error>());
  EXPECT_THAT(creating("{}", "{}", ""), Throws<Json::parse_error>());
  // The prefix appears twice because the validator's message is wrapped in another one of the same
  // class.
  EXPECT_THAT(creating("{}", "{}", "5"),
              Fails<JsonException>(
                  600, StartsWith(failed + "Provider capabilities for Stats : " + failed)));
  EXPECT_THAT(
      creating("{", "{}", "{}"),
      Fails<InvalidArgumentException>(
          400,
          StartsWith("Invalid schema  : DATA : when updating schema for provider Stats : [json")));
  // The refusals so far announced nothing, although some came with a well-formed schema.
  EXPECT_EQ(host.notices.Size(), 0u);
  // Error 305 is what the JSON library throws when an array is indexed with a text key.
  EXPECT_THAT(creating("{}", "[]", "{}"), ThrowsMessage<Json::type_error>(HasSubstr("305")));
  EXPECT_THAT(creating("{}", R"({"init":{"a":1}})", "{}"),
              Fails<JsonException>(600, StartsWith(failed + "Provider init for Stats : At ")));
  EXPECT_THAT([] { ProviderBase(nullptr); },
              Fails<FrameworkException>(100, "Framework internal error: Null delegate"));
}

constexpr char kTwoChildren[] =
    R"({"children":[{"name":"a","class":"P","init":{"x":1}},{"name":"b","class":"Q"}]})";

TEST(ChildNodes, AreCreatedAtOnceAndARefusalBecomesAnEvent) {
  TestHost host;
  host.onCreateNode = [&](const std::string& name) {
    // Each creation waits until both have begun. If the children were created one after the other,
    // the first would wait in vain and the check would fail.
    EXPECT_TRUE(host.nodes.WaitFor(2));
    if (name == "b") throw ProviderNotFoundException("no", 7);
  };
  const TestProvider provider(host, {}, kTwoChildren);
  // The two creations run at the same time, so their order is not fixed.
  EXPECT_THAT(host.nodes.Entries(),
              UnorderedElementsAre(R"(P a {"class":"P","init":{"x":1},"name":"a"})",
                                   R"(Q b {"class":"Q","name":"b"})"));
  // The refused child does not fail its parent; the event identifies it by class, "Q", and not by
  // its name "b".
  EXPECT_THAT(
      host.notices.Entries(),
      ElementsAre(
          R"({"NodeException":{"Exception":"Failed to create child instance","Node":"Q"}})"));
}

TEST(ChildNodes, ALimitOrAForeignExceptionFailsTheParent) {
  TestHost host;
  const auto creating = [&] { TestProvider(host, {}, kTwoChildren); };
  host.onCreateNode = [](const std::string& name) { throw LimitExceededException(name, 9); };
  // Both children throw, and the parent passes on the error of the one listed first, with its code
  // and text. The count below shows that the second was attempted as well.
  EXPECT_THAT(creating, Fails<LimitExceededException>(9, "a"));
  EXPECT_EQ(host.nodes.Size(), 2u);

  // An int is no std::exception, so there is no text to keep and a fixed one takes its place.
  host.onCreateNode = [](const std::string&) { throw 1; };
  EXPECT_THAT(creating, ThrowsMessage<std::runtime_error>(StrEq("Unknown Exception")));
}

TEST(ChildNodes, AMalformedEntryGivesTheTypeError) {
  // Children may be listed in an array or as the values of an object, and a lone value such as
  // true is treated as one entry. A missing class reads as null, which gives the same error as an
  // entry that is null itself.
  const std::pair<std::string, const char*> cases[] = {
      {R"([{"name":"a","class":"P"},{"name":1}])", "type must be string, but is number"},
      {R"({"key":{"name":"a"}})", "type must be string, but is null"},
      {"[null]", "type must be string, but is null"},
      {"[[]]", "with a string argument with array"},
      {"true", "with a string argument with boolean"},
  };
  TestHost host;
  for (const auto& c : cases) {
    EXPECT_THAT([&] { TestProvider(host, {}, R"({"children":)" + c.first + "}"); },
                ThrowsMessage<Json::type_error>(EndsWith(c.second)));
  }
  // Across the cases there is one valid entry, "a" in the first, and it is created even though the
  // entry after it is malformed.
  EXPECT_EQ(host.nodes.Size(), 1u);
}

template <class Expected, class Thrown>
void ExpectTranslation(const Thrown& thrown) {
  try {
    // RethrowTranslated works on the exception being handled, so it has to be called inside a
    // catch block. The outer block then receives what it throws.
    try {
      throw thrown;
    } catch (...) {
      RethrowTranslated();
    }
  } catch (const std::exception& error) {
    // Through a reference, typeid gives the class of the actual object, so a class merely derived
    // from the expected one does not pass.
    EXPECT_EQ(std::type_index(typeid(error)), std::type_index(typeid(Expected)));
    EXPECT_STREQ(error.what(), thrown.what());
  }
}

// Represents a subclass that the host defines and the translation cannot know.
template <class Base>
struct HostsOwn : Base {
  using Base::Base;
};

template <class... Family>
void ExpectSubclassesComeOutAs() {
  (ExpectTranslation<Family>(HostsOwn<Family>("text", 3)), ...);
}

TEST(ChildNodes, ExceptionsComeOutAsTheNearestKnownClass) {
  ExpectSubclassesComeOutAs<JsonException, ProviderNotFoundException, AccessDeniedException,
                            InvalidArgumentException, TimeoutException, LimitExceededException,
                            FrameworkException, ProviderException, YzoException>();
  ExpectTranslation<JsonException>(Json::other_error::create(501, "text", nullptr));
  // Standard exceptions fall back to the nearest of a few bases: out_of_range becomes logic_error
  // and overflow_error becomes runtime_error.
  ExpectTranslation<std::logic_error>(std::out_of_range("text"));
  ExpectTranslation<std::runtime_error>(std::overflow_error("text"));

  TestHost host;
  // bad_cast derives directly from std::exception, so just that base and the text can be relied
  // on.
  host.onCreateNode = [](const std::string&) { throw std::bad_cast(); };
  EXPECT_THAT([&] { TestProvider(host, {}, kTwoChildren); },
              ThrowsMessage<std::exception>(StrEq(std::bad_cast().what())));
}

}  // namespace
}  // namespace Yzo
