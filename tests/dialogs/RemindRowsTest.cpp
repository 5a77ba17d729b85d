// The remind list shows its first two rows whole, in the fonts that the package's
// app-defaults give each shipped language, at scale 1 and 2.
#include "DialogTest.h"
#include "tests/support/ShippedLanguages.h"

#include <dirent.h>

#include <algorithm>
#include <set>

namespace {

#ifndef ORV_XLAT_DIR
#error "the build passes ORV_XLAT_DIR"
#endif

std::set<std::string> ShippedFiles() {
    std::set<std::string> files;
    if (DIR *dir = opendir(ORV_XLAT_DIR)) {
        while (dirent *e = readdir(dir)) {
            std::string name = e->d_name;
            if (name.size() > 5 && name.compare(name.size() - 5, 5, ".xlat") == 0)
                files.insert(name);
        }
        closedir(dir);
    }
    return files;
}

// Each shipped file is the one a locale of the table picks: ll_CC.xlat, else ll.xlat.
TEST(RemindRows, TheTableHoldsALocaleForEveryShippedLanguage) {
    const std::set<std::string> files = ShippedFiles();
    std::set<std::string> picked;
    for (std::string locale : ShippedUtf8Locales()) {
        std::string country = locale.substr(0, locale.find('.'));
        std::string language = country.substr(0, country.find('_'));
        picked.insert(files.count(country + ".xlat") ? country + ".xlat" : language + ".xlat");
    }
    EXPECT_EQ(picked, files);
}

// One step of the wheel moves the list by one row, so the second row drawn at the
// top of the viewport is the whole row; below the first it must show the same.
class RemindRowsWhole : public ::testing::TestWithParam<std::string> {};

Ink SettledInk(XClient &x, Window w, int y, int width, int height) {
    Ink last = x.InkOf(w, 0, y, width, height);
    for (int i = 0; i < 30; ++i) {
        std::this_thread::sleep_for(60ms);
        Ink now = x.InkOf(w, 0, y, width, height);
        if (now == last)
            return now;
        last = now;
    }
    return last;
}

TEST_P(RemindRowsWhole, InTheShippedFontsAtScaleOneAndTwo) {
    const std::string locale = GetParam();
    Session s(false, 2560, 1600);
    for (const char *scale : {"1", "2"}) {
        SCOPED_TRACE(::testing::Message() << "scale " << scale);
        RemindRequest r = RemindWithEveryDelay();
        r.modifiers = ":XLATE";
        r.actionCount = 1; // a message without a count
        r.xlatePath = ORV_XLAT_DIR;
        s.Start(
            r.Bytes(),
            {{"LC_ALL", locale}, {"LANG", locale}, InstalledAppDefaults(), {"ORVUI_SCALE", scale}});
        Window shell = s.Main();
        ASSERT_NE(shell, 0u) << s.Finish();
        RemindWidgets p = RemindParts(s, shell);
        ASSERT_NE(p.list, 0u);
        Window clip = 0;
        for (Window c : s.x.Children(p.viewport))
            if (!s.x.Children(c).empty())
                clip = c;
        ASSERT_NE(clip, 0u);
        const Geometry shown = s.x.Geom(clip), list = s.x.Geom(p.list);
        ASSERT_EQ(list.y, 0) << "the list starts at its top";
        SettledInk(s.x, clip, 0, shown.width, shown.height);

        // A row's height is the wheel's step; the list is its rows and a margin
        // above and below them.
        s.x.Wheel(clip, 5);
        ASSERT_TRUE(s.x.WaitFor([&] { return s.x.Geom(p.list).y < 0; }, kEventBound));
        const int row = -s.x.Geom(p.list).y;
        const int margin = (list.height % row) / 2;
        ASSERT_LE(margin + row, shown.height) << "the first row is cut";
        const Ink atTop = SettledInk(s.x, clip, margin, shown.width, row);
        EXPECT_FALSE(atTop.Empty());

        s.x.Wheel(clip, 4);
        ASSERT_TRUE(s.x.WaitFor([&] { return s.x.Geom(p.list).y == 0; }, kEventBound));
        const int visible = std::min(row, shown.height - margin - row);
        ASSERT_GT(visible, 0) << "the second row is not shown at all";
        EXPECT_EQ(SettledInk(s.x, clip, margin + row, shown.width, visible), atTop)
            << "the second row is cut: " << shown.height << " pixels show rows of " << row
            << " below a margin of " << margin;
        EXPECT_TRUE(s.program->OutputSoFar().empty());
        s.program.reset(); // no answer needed: the next dialog may come at once
        ASSERT_TRUE(s.x.AwaitGone(XClient::ByClass("OrvUI")));
    }
}

INSTANTIATE_TEST_SUITE_P(Shipped, RemindRowsWhole, ::testing::ValuesIn(ShippedUtf8Locales()),
                         [](const auto &info) {
                             std::string name = info.param;
                             name = name.substr(0, name.find('.'));
                             name.erase(std::remove(name.begin(), name.end(), '_'), name.end());
                             return name;
                         });

} // namespace
