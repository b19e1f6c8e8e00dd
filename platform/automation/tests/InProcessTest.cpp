// Values, late-bound calls and events between objects of one process.

#include "TestObject.h"
#include "msgloop/MessageLoop.h"
#include "testsupport/ComErrors.h"
#include "testsupport/MessagePump.h"

#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace win::automation;
using win::ComError;
using win::HRESULT;
using zq::test::codeOf;

namespace {

TEST(AVariant, KeepsTheBooleanNumberItWasGiven) {
    EXPECT_EQ(Variant(true).rawBool(), -1);
    EXPECT_EQ(Variant(false).rawBool(), 0);
    Variant one = Variant::boolean(1);
    EXPECT_EQ(one.rawBool(), 1);
    EXPECT_TRUE(one.toBool());
    EXPECT_EQ(one.coerced(VarType::Bool).rawBool(), 1);
    // A number converted to Boolean becomes the automation true.
    EXPECT_EQ(Variant(1).coerced(VarType::Bool).rawBool(), -1);
}

TEST(AVariant, ConvertsAsAutomationDoes) {
    struct Case {
        Variant value;
        VarType to;
        Variant expected;
    };
    const Case cases[] = {
        {Variant(true), VarType::String, Variant("True")},
        {Variant(false), VarType::Long, Variant(0)},
        {Variant(true), VarType::Integer, Variant(std::int16_t{-1})},
        {Variant("42"), VarType::Integer, Variant(std::int16_t{42})},
        {Variant(" 7 "), VarType::Long, Variant(7)},
        {Variant("false"), VarType::Bool, Variant(false)},
        {Variant(2.5), VarType::Long, Variant(2)}, // to the even neighbour
        {Variant(3.5), VarType::Long, Variant(4)},
        {Variant(12), VarType::String, Variant("12")},
        {Variant(), VarType::String, Variant("")},
        {Variant(), VarType::Long, Variant(0)},
        {Variant(std::int16_t{5}), VarType::Variant, Variant(std::int16_t{5})},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.value.coerced(c.to), c.expected)
            << c.value.debugString() << " to " << varTypeName(c.to);
    }
}

TEST(AVariant, RefusesWhatCannotBeConverted) {
    auto list = Collection::create();
    EXPECT_EQ(codeOf([] { (void)Variant("abc").toLong(); }), win::DISP_E_TYPEMISMATCH);
    EXPECT_EQ(codeOf([&] { (void)Variant(list).toString(); }), win::DISP_E_TYPEMISMATCH);
    EXPECT_EQ(codeOf([] { (void)Variant("x").toCollection(); }), win::DISP_E_TYPEMISMATCH);
    EXPECT_EQ(codeOf([] { (void)Variant().toCollection(); }), win::DISP_E_TYPEMISMATCH);
    EXPECT_EQ(codeOf([] { (void)Variant::missing().toString(); }), win::DISP_E_TYPEMISMATCH);
    EXPECT_EQ(codeOf([] { (void)Variant(40000).toInteger(); }), win::DISP_E_OVERFLOW);
}

TEST(AVariant, CarriesNonAsciiTextLosslesslyThroughUtf16) {
    for (const char* text : {"Elev\xC3\xA9"
                             "e",
                             "fran\xC3\xA7"
                             "ais",
                             "\xF0\x9F\x93\x84 doc"}) {
        std::u16string wide = Variant(text).toUtf16();
        EXPECT_EQ(toUtf8(wide), text);
    }
    EXPECT_EQ(toUtf16("\xC3\xA9"), u"\u00e9");
    EXPECT_EQ(toUtf16("\xF0\x9F\x93\x84").size(), 2u); // a surrogate pair
}

TEST(ACollection, CountsFromOneAndRemovesByPosition) {
    auto list = Collection::fromStrings({"doc", "xls", "ppt"});
    EXPECT_EQ(list->Count(), 3);
    EXPECT_EQ(list->Item(1).toString(), "doc");
    list->Remove(2);
    EXPECT_EQ(list->strings(), (std::vector<std::string>{"doc", "ppt"}));
    EXPECT_EQ(codeOf([&] { list->Item(0); }), CTL_E_SUBSCRIPT_OUT_OF_RANGE);
    EXPECT_EQ(codeOf([&] { list->Item(3); }), CTL_E_SUBSCRIPT_OUT_OF_RANGE);
    EXPECT_EQ(codeOf([&] { list->Remove(3); }), CTL_E_SUBSCRIPT_OUT_OF_RANGE);
}

TEST(ATypeInfo, FindsMembersWithoutRegardToCase) {
    const TypeInfo& type = zq::test::testObjectType();
    EXPECT_EQ(type.idOfName("join"), 10);
    EXPECT_EQ(type.idOfName("NAME"), 1);
    EXPECT_EQ(codeOf([&] { type.idOfName("Nope"); }), win::DISP_E_UNKNOWNNAME);
    ASSERT_NE(type.find(1, InvokeKind::PropertyPut), nullptr);
    EXPECT_EQ(type.find(1, InvokeKind::PropertyPut)->kind, MemberKind::PropertyPut);
    EXPECT_EQ(type.find(10, InvokeKind::PropertyPut), nullptr);
    EXPECT_EQ(type.dbusInterface(), "org.zq.ZqAutomationTest._cTestObject");
}

TEST(ATypeInfo, RefusesTwoMembersWithOneIdentifier) {
    EXPECT_THROW(TypeInfo::Builder("L", "I")
                     .method("A", 1, VarType::Empty)
                     .method("B", 1, VarType::Empty)
                     .build(),
                 std::logic_error);
}

// The same checks run against an in-process object here and a remote one in RemoteTest.
class AnInProcessObject : public ::testing::Test {
protected:
    void SetUp() override { object = CreateObject(zq::test::kTestProgId); }
    ScopedClassFactory registration{zq::test::testObjectClass()};
    DispatchPtr object;
};

TEST_F(AnInProcessObject, IsCreatedByProgIdOrClassIdentifier) {
    EXPECT_NE(object, nullptr);
    EXPECT_NE(CreateObject(zq::test::kTestClsid), nullptr);
    EXPECT_EQ(CLSIDFromProgID("zqautomationtest.ctestobject"), zq::test::kTestClsid);
    const ComError e = zq::test::raisedBy([&] { CreateObject("No.Such.Class"); });
    EXPECT_EQ(e.code(), win::REGDB_E_CLASSNOTREG);
    EXPECT_THAT(e.description(), ::testing::HasSubstr("No.Such.Class"));
}

TEST_F(AnInProcessObject, ReadsAndWritesPropertiesByNameInAnyCase) {
    Put(object, "name",
        "fran\xC3\xA7"
        "ais");
    EXPECT_EQ(Get(object, "NAME").toString(), "fran\xC3\xA7"
                                              "ais");
    Put(object, "Level", 7);
    EXPECT_EQ(Get(object, "Level"), Variant(std::int16_t{7}));
    EXPECT_EQ(codeOf([&] { Put(object, "Level", 40000); }), win::DISP_E_OVERFLOW);
    EXPECT_EQ(codeOf([&] { Put(object, "Level", "abc"); }), win::DISP_E_TYPEMISMATCH);
    EXPECT_EQ(codeOf([&] { Put(object, "Total", 1); }), win::DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(codeOf([&] { Get(object, "Nothing"); }), win::DISP_E_UNKNOWNNAME);
}

TEST_F(AnInProcessObject, KeepsBooleansAsTheyWereWritten) {
    const std::pair<Variant, win::VARIANT_BOOL> cases[] = {
        {Variant(true), -1}, {Variant(false), 0}, {Variant::boolean(1), 1}, {Variant(1), -1}};
    for (const auto& [written, read] : cases) {
        Put(object, "Flag", written);
        EXPECT_EQ(Get(object, "Flag").rawBool(), read) << written.debugString();
    }
}

TEST_F(AnInProcessObject, BindsNamedAndOptionalArguments) {
    auto list = Collection::fromStrings({"a", "b"});
    EXPECT_EQ(Call(object, "Join", {list}).toString(), "a,b");
    EXPECT_EQ(Call(object, "Join", {list, "-"}).toString(), "a-b");
    EXPECT_EQ(Call(object, "Join", {list, Named("UPPER", true)}).toString(), "A,B");
    EXPECT_EQ(Call(object, "Join", {Named("upper", true), Named("sep", "+"), Named("src", list)})
                  .toString(),
              "A+B");
    EXPECT_EQ(Call(object, "Join", {list, Variant::missing(), true}).toString(), "A,B");
    EXPECT_EQ(Call(object, "Describe").toString(), "Missing");
    EXPECT_EQ(Call(object, "Describe", {Variant::boolean(1)}).toString(), "Boolean(1)");

    const std::pair<std::function<void()>, HRESULT> failures[] = {
        {[&] { Call(object, "Join"); }, win::DISP_E_PARAMNOTOPTIONAL},
        {[&] { Call(object, "Join", {Variant::missing()}); }, win::DISP_E_PARAMNOTOPTIONAL},
        {[&] {
             Call(object, "Join", {list, "-", true, 4});
         },
         win::DISP_E_BADPARAMCOUNT},
        {[&] {
             Call(object, "Join", {list, Named("glue", "-")});
         },
         win::DISP_E_PARAMNOTFOUND},
        {[&] {
             Call(object, "Join", {list, Named("src", list)});
         },
         win::DISP_E_PARAMNOTFOUND},
        {[&] { Call(object, "Join", {"not a list"}); }, win::DISP_E_TYPEMISMATCH},
    };
    for (const auto& [call, code] : failures)
        EXPECT_EQ(codeOf(call), code);
}

TEST_F(AnInProcessObject, TakesCollectionsByReferenceAndHandsOutNewOnes) {
    auto src = Collection::fromStrings({"x.doc", "y.xls"});
    EXPECT_EQ(Call(object, "AddItems", {src}), Variant(2));
    EXPECT_EQ(Call(object, "AddItems", {src, Collection::fromStrings({"only one"})}), Variant(0));
    EXPECT_EQ(Call(object, "AddItems", {src, Collection::fromStrings({"x.pdf", "y.pdf"})}),
              Variant(2));
    EXPECT_EQ(codeOf([&] {
                  Call(object, "AddItems", {src, "not a list"});
              }),
              win::DISP_E_TYPEMISMATCH);
    CollectionPtr first = Get(object, "Items").toCollection();
    CollectionPtr second = Get(object, "Items").toCollection();
    EXPECT_NE(first, second);
    EXPECT_EQ(first->strings(),
              (std::vector<std::string>{"x.doc", "y.xls", "x.doc=x.pdf", "y.xls=y.pdf"}));
    first->Add("more");
    EXPECT_EQ(Get(object, "Total"), Variant(4));
}

TEST_F(AnInProcessObject, RaisesTheErrorsOfItsMembers) {
    const ComError e = zq::test::raisedBy([&] {
        Call(object, "Fail", {static_cast<std::int32_t>(0x800A1436), "Can't open the document"});
    });
    EXPECT_EQ(static_cast<std::uint32_t>(e.code()), 0x800A1436u);
    EXPECT_EQ(e.description(), "Can't open the document");
    EXPECT_EQ(codeOf([] { Call(nullptr, "Anything"); }), CTL_E_OBJECT_NOT_SET);
}

TEST_F(AnInProcessObject, AnswersByDispatchIdentifier) {
    DispParams params;
    params.positional.push_back(Variant("by id"));
    object->Invoke(1, InvokeKind::PropertyPut, params);
    EXPECT_EQ(object->Invoke(1, InvokeKind::PropertyGet, {}).toString(), "by id");
    EXPECT_EQ(codeOf([&] { object->Invoke(99, InvokeKind::Method, {}); }),
              win::DISP_E_MEMBERNOTFOUND);
}

TEST_F(AnInProcessObject, CallsEverySinkInOrderAndStopsAfterUnadvise) {
    std::vector<std::string> calls;
    auto first = EventSink::create(zq::test::testObjectEvents());
    first->on("Changed", [&](std::string text, bool flag) {
        calls.push_back("first:" + text + (flag ? ":T" : ":F"));
    });
    auto failing = EventSink::create(zq::test::testObjectEvents());
    failing->on("Changed", [&](std::string, bool) -> void {
        calls.push_back("failing");
        throw ComError(win::E_FAIL, "sink broke");
    });
    auto second = EventSink::create(zq::test::testObjectEvents());
    second->on("Changed", [&](std::string text, bool) { calls.push_back("second:" + text); });

    IConnectionPoint* cp = object->connectionPoint();
    ASSERT_NE(cp, nullptr);
    win::DWORD a = cp->Advise(first);
    win::DWORD b = cp->Advise(failing);
    win::DWORD c = cp->Advise(second);
    EXPECT_NE(a, 0u);
    Put(object, "Flag", true);
    Call(object, "Fire", {"\xC3\xA9t\xC3\xA9"});
    EXPECT_EQ(calls, (std::vector<std::string>{"first:\xC3\xA9t\xC3\xA9:T", "failing",
                                               "second:\xC3\xA9t\xC3\xA9"}));
    cp->Unadvise(a);
    cp->Unadvise(b);
    calls.clear();
    Call(object, "Fire", {"x"});
    EXPECT_EQ(calls, (std::vector<std::string>{"second:x"}));
    cp->Unadvise(c);
    EXPECT_EQ(codeOf([&] { cp->Unadvise(c); }), CONNECT_E_NOCONNECTION);
}

TEST_F(AnInProcessObject, LetsAnEventHandlerCallBackIntoTheObject) {
    std::vector<std::int16_t> seen;
    bool finished = false;
    auto sink = EventSink::create(zq::test::testObjectEvents());
    sink->on("Progress", [&](std::int16_t percent) {
        seen.push_back(percent);
        Put(object, "Level", percent);
    });
    sink->on("Finished", [&] { finished = true; });
    win::DWORD cookie = object->connectionPoint()->Advise(sink);
    Call(object, "Run", {std::int16_t{4}});
    EXPECT_EQ(seen, (std::vector<std::int16_t>{25, 50, 75, 100}));
    EXPECT_TRUE(finished);
    EXPECT_EQ(Get(object, "Level"), Variant(std::int16_t{100}));
    object->connectionPoint()->Unadvise(cookie);
}

TEST_F(AnInProcessObject, RaisesAScheduledEventFromTheMessageLoop) {
    std::string received;
    auto sink = EventSink::create(zq::test::testObjectEvents());
    sink->on("Changed", [&](std::string text, bool) { received = text; });
    object->connectionPoint()->Advise(sink);
    Call(object, "FireLater", {"later"});
    EXPECT_EQ(received, "");
    zq::test::pumpUntil([&] { return !received.empty(); });
    EXPECT_EQ(received, "later");
}

} // namespace
