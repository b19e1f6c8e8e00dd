/*
 * Tests the path-splitting helpers, the list lookups that compare lower-cased, lowerCase on
 * Latin-1 text, and the ordered extension lists of the conversion routes.
 */
#include "core/PathNames.h"

#include "core/Extensions.h"
#include "core/TextCase.h"

#include <gtest/gtest.h>

using namespace zintor;

TEST(PathNames, SplitAtEitherSlash) {
    struct Case {
        const char* path;
        const char* extension;
        const char* baseName;
        const char* folder;
    };
    // Either slash ends a folder, and the folder keeps its trailing separator. The extension
    // follows the path's last dot, so "C:\my.docs\readme" has the extension "docs\readme" and no
    // base name, and a name with no dot has neither.
    const Case cases[] = {
        {"C:\\docs\\report.doc", "doc", "report", "C:\\docs\\"},
        {"C:\\out\\a.b.pdf", "pdf", "a.b", "C:\\out\\"},
        {"C:\\out\\result", "", "", "C:\\out\\"},
        {"C:\\my.docs\\readme", "docs\\readme", "", "C:\\my.docs\\"},
        {"report.doc", "doc", "report", ""},
        {"/home/ann/a.doc", "doc", "a", "/home/ann/"},
        {"/home/ann/out/first.pdf", "pdf", "first", "/home/ann/out/"},
        {"C:\\out/sub\\x.pdf", "pdf", "x", "C:\\out/sub\\"},
        {"/my.docs/readme", "docs/readme", "", "/my.docs/"},
        {"C:\\dir\\", "", "", "C:\\dir\\"},
        {"", "", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetFileExtension(c.path), c.extension) << c.path;
        EXPECT_EQ(GetFileBaseName(c.path), c.baseName) << c.path;
        EXPECT_EQ(GetFileFolder(c.path), c.folder) << c.path;
    }
}

TEST(IsInLists, CompareLowerCased) {
    EXPECT_TRUE(IsInList("DOC", {"xls", "doc"}));
    EXPECT_TRUE(IsInList("doc", {"DoC"}));
    // An empty list never matches, and a prefix of an entry is not a match.
    EXPECT_FALSE(IsInList("doc", {}));
    EXPECT_FALSE(IsInList("do", {"doc"}));
    // Only the Latin-1 capital is lowered; the other two-byte sequence is kept as it is.
    EXPECT_EQ(lowerCase("FRAN\xC3\x87"
                        "AIS \xC3\x97"),
              "fran\xC3\xA7"
              "ais \xC3\x97");
}

TEST(ExtensionLists, HoldTheRoutesExtensionsInOrder) {
    // The lists are compared with ==, so both their order and their contents are fixed here.
    EXPECT_EQ(ValidExtensions(), (ExtensionList{"doc", "rtf", "txt", "htm", "html", "xhtm", "xls",
                                                "csv", "ppt", "pps"}));
    ExtensionList word{"x"};
    AddWordExtensions(word);
    EXPECT_EQ(word, (ExtensionList{"x", "doc"})); // builders append
    ExtensionList excel, powerpoint;
    AddExcelConvertibleExtensions(excel);
    AddPowerpointConvertibleExtensions(powerpoint);
    EXPECT_EQ(excel, (ExtensionList{"xls", "csv"}));
    EXPECT_EQ(powerpoint, (ExtensionList{"ppt", "pps"}));
    // IsValidExtension compares in any case against the same extensions that ValidExtensions
    // lists.
    EXPECT_TRUE(IsValidExtension("XHTM"));
    EXPECT_FALSE(IsValidExtension("pdf"));
}
