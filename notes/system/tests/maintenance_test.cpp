// Tests of the system note's maintenance commands: the registration-term
// adjustment by direction and answer, its idempotence and row rules, the
// one-way copper spelling fix; the bureau-list parser and sort; the list's
// sources with their messages; the import's questions, renames and appends.
#include "sysnote/maintenance.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "binder/fixture.h"
#include "binderdata.h"
#include "hostenv/control.h"
#include "hostenv/hostenv.h"
#include "karvo_testing/host_root.h"
#include "notefw/launch.h"
#include "owl/scripted_user.h"
#include "win/files.h"

namespace {

constexpr const char* kSys = "C:\\BINDERS\\SYSTEM";
constexpr const char* kTermCaption = "c登記の目的（土地登記） 調整";
constexpr const char* kBureauCaption = "法務局 調整";

using binder::NameTable;

std::vector<std::string> Names(const NameTable& t) {
    std::vector<std::string> out;
    for (const auto& r : t) out.push_back(r.name);
    return out;
}

class SysNoteTest : public ::testing::Test {
protected:
    void SetUp() override {
        hostenv::Reset();
        owl::ScriptedUser().Reset();
        owl::ScriptedUser().SetEcho(false);
    }
    void TearDown() override {
        owl::ScriptedUser().Reset();
        hostenv::Reset();
    }

    // A system binder whose tables hold the old wording (or the new one).
    static binder::Fixture TermTables(bool revised) {
        binder::Fixture f;
        f.DataType(binder::kSystemDataType)
            .NameRow(51, 1, revised ? "土地表題登記" : "土地表示登記")
            .NameRow(51, 2, "地目変更登記")
            .NameRow(52, 1, revised ? "申請書の写し" : "申請書副本")
            .NameRow(52, 2, revised ? "調査報告書" : "調査書")
            .NameRow(52, 3, "登録証済")
            .NameRow(62, 1, "居宅")
            .NameRow(63, 1, revised ? "れんが造" : "煉瓦造")
            .NameRow(64, 1, revised ? "かわらぶき" : "瓦葺")
            .NameRow(64, 2, revised ? "亜鉛メッキ鋼板ぶき" : "亜鉛メッキ鋼板葺")
            .NameRow(64, 3, "亜鉛メッキ銅板葺");
        return f;
    }

    std::string Folder10() {
        const std::string folder = HostFolder(XS_PATH_SHEET);
        std::filesystem::create_directories(win::MapPath(folder));
        return folder;
    }
    void WriteFile(const std::string& path, const std::string& bytes) {
        std::filesystem::create_directories(win::MapPath(path).parent_path());
        std::ofstream(win::MapPath(path), std::ios::binary) << bytes;
    }

    karvo_testing::TempHostRoot root_;
};

// Command 1999: the Shift key chooses the direction, the answer how far the
// adjustment goes; Cancel changes nothing.
TEST_F(SysNoteTest, TermAdjustmentByDirectionAndAnswer) {
    struct Case {
        bool shift;
        int answer;
        std::vector<std::string> t51, t52, t62, t63, t64;
    };
    const std::vector<Case> cases = {
        {false,
         IDYES,
         {"土地表題登記", "地目変更登記"},
         {"申請書の写し", "調査報告書", "登録済証", "登記識別情報", "本人確認情報", "職印証明書"},
         {"居宅", "発電所"},
         {"れんが造"},
         {"かわらぶき", "亜鉛メッキ鋼板ぶき", "亜鉛メッキ鋼板ぶき"}},
        {false,
         IDNO,
         {"土地表題登記", "地目変更登記"},
         {"申請書副本", "調査書", "登録証済"},
         {"居宅"},
         {"煉瓦造"},
         {"瓦葺", "亜鉛メッキ鋼板葺", "亜鉛メッキ銅板葺"}},
        {false,
         IDCANCEL,
         {"土地表示登記", "地目変更登記"},
         {"申請書副本", "調査書", "登録証済"},
         {"居宅"},
         {"煉瓦造"},
         {"瓦葺", "亜鉛メッキ鋼板葺", "亜鉛メッキ銅板葺"}},
        // Reverse on the revised wording: appends happen in both directions,
        // and the copper spelling fix has no reverse.
        {true,
         IDYES,
         {"土地表示登記", "地目変更登記"},
         {"申請書副本", "調査書", "登録証済", "登記識別情報", "本人確認情報", "職印証明書"},
         {"居宅", "発電所"},
         {"煉瓦造"},
         {"瓦葺", "亜鉛メッキ鋼板葺", "亜鉛メッキ銅板葺"}},
        {true,
         IDNO,
         {"土地表示登記", "地目変更登記"},
         {"申請書の写し", "調査報告書", "登録証済"},
         {"居宅"},
         {"れんが造"},
         {"かわらぶき", "亜鉛メッキ鋼板ぶき", "亜鉛メッキ銅板葺"}},
        {true,
         IDCANCEL,
         {"土地表題登記", "地目変更登記"},
         {"申請書の写し", "調査報告書", "登録証済"},
         {"居宅"},
         {"れんが造"},
         {"かわらぶき", "亜鉛メッキ鋼板ぶき", "亜鉛メッキ銅板葺"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.shift ? "reverse " : "forward ") + std::to_string(c.answer));
        owl::ScriptedUser().Reset();
        owl::ScriptedUser().SetEcho(false);
        ASSERT_TRUE(TermTables(c.shift).Write(kSys));
        TBCooNs bd(kSys);
        ASSERT_TRUE(bd.IsValid());
        owl::ScriptedUser().SetKeyDown(VK_SHIFT, c.shift);
        owl::ScriptedUser().AnswerMessageBox(c.answer, kTermCaption);
        sysnote::RunTermAdjustment(nullptr, sysnote::SystemData(&bd));

        const auto& boxes = owl::ScriptedUser().MessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].flags & MB_TYPEMASK, MB_YESNOCANCEL);
        EXPECT_EQ(boxes[0].text.rfind(c.shift ? "(注意)　Shiftキーが押されていたため"
                                              : "「c登記目的(土地登記)」の「土地表示登記」を",
                                      0),
                  0u);
        // What the run wrote is on disk.
        TBCooNs saved(kSys);
        const auto& t = saved.model().name_tables;
        EXPECT_EQ(Names(t.at(51)), c.t51);
        EXPECT_EQ(Names(t.at(52)), c.t52);
        EXPECT_EQ(Names(t.at(62)), c.t62);
        EXPECT_EQ(Names(t.at(63)), c.t63);
        EXPECT_EQ(Names(t.at(64)), c.t64);
    }
}

// A second forward run appends nothing; the appended rows carry their remarks
// (written to the row just appended) and "発電所" has none.
TEST_F(SysNoteTest, SecondRunAppendsNothingAndRemarksGoToAppendedRows) {
    ASSERT_TRUE(TermTables(false).Write(kSys));
    TBCooNs bd(kSys);
    sysnote::AdjustRegistrationTerms(&bd, false, true);
    const binder::Model first = bd.model();
    sysnote::AdjustRegistrationTerms(&bd, false, true);
    EXPECT_EQ(Names(bd.model().name_tables.at(52)), Names(first.name_tables.at(52)));
    EXPECT_EQ(Names(bd.model().name_tables.at(62)), Names(first.name_tables.at(62)));
    const NameTable& t52 = bd.model().name_tables.at(52);
    ASSERT_EQ(t52.size(), 6u);
    EXPECT_EQ(t52[2].remark, "");
    EXPECT_EQ(t52[3].remark, "合筆などで登記識別情報がある場合");
    EXPECT_EQ(t52[4].remark, "権利書紛失及び登記識別情報失効で事前通知制度非選択時");
    EXPECT_EQ(t52[5].remark, "権利書紛失及び登記識別情報失効で事前通知制度非選択時");
    EXPECT_EQ(bd.model().name_tables.at(62).back().remark, "");
}

// Only the row the table reports is renamed; a second matching row stays.
// Shift held turns "調査報告書" back into "調査書". A missing table is skipped
// and the next tables are still adjusted.
TEST_F(SysNoteTest, OnlyReportedRowRenamedAndMissingTableSkipped) {
    binder::Fixture f;
    f.DataType(binder::kSystemDataType)
        .NameRow(51, 1, "土地表示登記")
        .NameRow(51, 2, "土地表示登記")
        .NameRow(52, 1, "調査報告書")
        .NameRow(64, 1, "亜鉛メッキ鋼板ぶき")
        .NameRow(64, 2, "亜鉛メッキ鋼板ぶき");
    ASSERT_TRUE(f.Write(kSys));
    TBCooNs bd(kSys);
    sysnote::AdjustRegistrationTerms(&bd, false, true);
    EXPECT_EQ(Names(bd.model().name_tables.at(51)),
              (std::vector<std::string>{"土地表題登記", "土地表示登記"}));
    EXPECT_EQ(bd.model().name_tables.count(62), 0u);  // not made by the append

    sysnote::AdjustRegistrationTerms(&bd, false, false);
    EXPECT_EQ(bd.model().name_tables.at(52)[0].name, "調査書");
    // Reverse: the steel pair reverts one row; the other never becomes the
    // copper misspelling.
    EXPECT_EQ(Names(bd.model().name_tables.at(64)),
              (std::vector<std::string>{"亜鉛メッキ鋼板葺", "亜鉛メッキ鋼板ぶき"}));
}

// Without system data (a binder neither of type 100 nor referring to any)
// the commands ask nothing and do nothing.
TEST_F(SysNoteTest, NoSystemDataDoesNothing) {
    binder::Fixture plain;
    ASSERT_TRUE(plain.Write("C:\\BINDERS\\PLAIN"));
    TBCooNs bd("C:\\BINDERS\\PLAIN");
    EXPECT_EQ(sysnote::SystemData(&bd), nullptr);
    sysnote::RunTermAdjustment(nullptr, sysnote::SystemData(&bd));
    sysnote::RunBureauImport(nullptr, sysnote::SystemData(&bd));
    EXPECT_TRUE(owl::ScriptedUser().MessageBoxes().empty());
}

// The parser's line rules.
TEST_F(SysNoteTest, BureauListLineRules) {
    const std::string long_name(130, 'N');
    std::string cut_name = std::string(126, 'N') + "東京";  // a character across byte 127
    const std::string long_line = "9,130,x,長い行," + std::string(1100, 'z') + ",0";
    struct Case {
        std::string line;
        bool kept;
        WORD code;
        std::string name;
    };
    const std::vector<Case> cases = {
        {"1,105,本局,札幌法務局,札幌市,011", true, 105, "札幌法務局"},
        {"1,99,本局,低い,市,0", false, 0, ""},
        {"1,100,本局,境目,市,0", true, 100, "境目"},
        {"1,12345,本局,五桁,市,0", false, 0, ""},
        {"1,,本局,空,市,0", false, 0, ""},
        {"1,110,本局,五つ,市", false, 0, ""},
        {"1,111,本局,,市,0", false, 0, ""},
        {"1,112,\"本局\",\"東京\",市,0", true, 112, "\"東京\""},
        {"1,113,a,b,c,d,e,f", true, 113, "b"},
        {"1,114,本局," + long_name + ",市,0", true, 114, std::string(127, 'N')},
        {"1,115,本局," + cut_name + ",市,0", true, 115, std::string(126, 'N')},
        {long_line, false, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.substr(0, 40));
        std::vector<sysnote::BureauEntry> list;
        const bool any = sysnote::ParseLegalBureauText(list, "header,1,2,3,4,5\r\n" + c.line + "\r\n");
        EXPECT_EQ(any, c.kept);
        ASSERT_EQ(list.size(), c.kept ? 1u : 0u);
        if (c.kept) {
            EXPECT_EQ(list[0].code, c.code);
            EXPECT_EQ(list[0].name, c.name);
        }
    }
    // The header is skipped however it looks; a long line's tail is never a line.
    std::vector<sysnote::BureauEntry> list;
    EXPECT_FALSE(sysnote::ParseLegalBureauText(list, "1,120,a,header,b,c\n"));
    EXPECT_FALSE(sysnote::ParseLegalBureauText(
        list, "h\n" + std::string(1100, 'x') + "\n" + std::string(1030, 'y') + ",1,131,a,tail,b,c\n"));
    EXPECT_TRUE(sysnote::ParseLegalBureauText(list, "h\n" + std::string(1000, 'x') + ",132,a,fits,b,c\n"));
}

// Entries come sorted by code; a file that cannot be read gives false.
TEST_F(SysNoteTest, BureauListSortedByCode) {
    std::vector<sysnote::BureauEntry> list;
    ASSERT_TRUE(sysnote::ParseLegalBureauText(
        list, "h\n1,300,a,C,b,c\n2,101,a,A,b,c\n3,200,a,B,b,c\n4,150,a,D,b,c\n"));
    std::vector<WORD> codes;
    for (const auto& e : list) codes.push_back(e.code);
    EXPECT_EQ(codes, (std::vector<WORD>{101, 150, 200, 300}));
    EXPECT_FALSE(sysnote::ParseLegalBureauCsv(list = {}, "C:\\NOWHERE\\none.csv"));
}

// The list's sources: the support software's list (1) when the library
// answers 1 and the file holds entries; else the local list (2); else 0. The
// place below the support folder comes from ONLINE.INI.
TEST_F(SysNoteTest, BureauListSources) {
    const std::string folder10 = Folder10();
    const std::string support = "C:\\KARVO\\SUPPORT\\site_inf\\information_f\\site_information.csv";
    struct Case {
        int api;
        bool support_file, local_file, ini_subpath;
        int source;
        WORD first_code;
    };
    const std::vector<Case> cases = {
        {1, true, true, false, 1, 201},  {1, true, true, true, 1, 301},  {0, true, true, false, 2, 101},
        {1, false, true, false, 2, 101}, {2, true, true, false, 2, 101}, {1, false, false, false, 0, 0},
        {0, false, false, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(&c - cases.data()));
        hostenv::Reset();
        std::filesystem::remove_all(win::MapPath("C:\\KARVO\\SUPPORT"));
        std::filesystem::remove(win::MapPath(folder10 + "\\homukyo9.csv"));
        std::filesystem::remove(win::MapPath(folder10 + "\\ONLINE.INI"));
        hostenv::ScriptResult("FILING:OnlineApi_SearchSupportExePath", c.api);
        if (c.support_file) WriteFile(support, "h\n1,201,a,support,b,c\n");
        if (c.ini_subpath) {
            WriteFile(folder10 + "\\ONLINE.INI", "[MOJ_APL]\r\nSUBPATH=\\other.csv\r\n");
            WriteFile("C:\\KARVO\\SUPPORT\\other.csv", "h\n1,301,a,other,b,c\n");
        }
        if (c.local_file) WriteFile(folder10 + "\\homukyo9.csv", "h\n1,101,a,local,b,c\n");
        std::vector<sysnote::BureauEntry> list;
        EXPECT_EQ(sysnote::ReadLegalBureauList(list), c.source);
        EXPECT_EQ(list.empty() ? 0 : list[0].code, c.first_code);
    }
    // A support list without entries falls back to the local list.
    hostenv::ScriptResult("FILING:OnlineApi_SearchSupportExePath", 1);
    WriteFile(support, "h\nnothing\n");
    WriteFile(folder10 + "\\homukyo9.csv", "h\n1,101,a,local,b,c\n");
    std::vector<sysnote::BureauEntry> list;
    EXPECT_EQ(sysnote::ReadLegalBureauList(list), 2);
    // A local list without entries gives 0.
    WriteFile(folder10 + "\\homukyo9.csv", "h\n");
    hostenv::ScriptResult("FILING:OnlineApi_SearchSupportExePath", 0);
    EXPECT_EQ(sysnote::ReadLegalBureauList(list = {}), 0);
}

// Command 1998: the second question only when the bureau table already has a
// code of 100 or more; No to either question ends; the result's message.
TEST_F(SysNoteTest, BureauImportQuestionsAndMessages) {
    const std::string folder10 = Folder10();
    struct Case {
        bool high_code;
        int first, second;
        int api;
        bool local_file;
        std::vector<std::string> texts;  // the start of each box's text, in order
        bool imported;
    };
    const std::string q1 = "「法務局」に全国の法務局情報", q2 = "「法務局」で既に100以降",
                      none = "「法務局」の情報の参照が行えませんでした。",
                      fallback = "法務省提供の「申請書作成支援ソフト」からの取得は行えなかった為";
    const std::vector<Case> cases = {
        {false, IDYES, 0, 1, false, {q1}, true},          {false, IDNO, 0, 1, false, {q1}, false},
        {true, IDYES, IDYES, 1, false, {q1, q2}, true},   {true, IDYES, IDNO, 1, false, {q1, q2}, false},
        {false, IDYES, 0, 0, true, {q1, fallback}, true}, {false, IDYES, 0, 0, false, {q1, none}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(&c - cases.data()));
        hostenv::Reset();
        owl::ScriptedUser().Reset();
        owl::ScriptedUser().SetEcho(false);
        std::filesystem::remove_all(win::MapPath("C:\\KARVO\\SUPPORT"));
        std::filesystem::remove(win::MapPath(folder10 + "\\homukyo9.csv"));
        hostenv::ScriptResult("FILING:OnlineApi_SearchSupportExePath", c.api);
        WriteFile("C:\\KARVO\\SUPPORT\\site_inf\\information_f\\site_information.csv", "h\n1,150,a,新,b,c\n");
        if (c.local_file) WriteFile(folder10 + "\\homukyo9.csv", "h\n1,150,a,新,b,c\n");
        binder::Fixture f;
        f.DataType(binder::kSystemDataType)
            .NameRow(49, 1, "東京法務局")
            .NameRow(49, c.high_code ? 100 : 2, "旧");
        ASSERT_TRUE(f.Write(kSys));
        TBCooNs bd(kSys);
        owl::ScriptedUser().AnswerMessageBox(c.first, kBureauCaption, q1);
        if (c.second) owl::ScriptedUser().AnswerMessageBox(c.second, kBureauCaption, q2);
        sysnote::RunBureauImport(nullptr, &bd);
        const auto& boxes = owl::ScriptedUser().MessageBoxes();
        ASSERT_EQ(boxes.size(), c.texts.size());
        for (size_t i = 0; i < boxes.size(); ++i) {
            EXPECT_EQ(boxes[i].caption, kBureauCaption);
            EXPECT_EQ(boxes[i].text.rfind(c.texts[i], 0), 0u) << i;
        }
        if (c.texts.back() == none) {
            EXPECT_EQ(boxes.back().flags & MB_ICONMASK, MB_ICONSTOP);
        }
        if (c.texts.back() == fallback) {
            EXPECT_EQ(boxes.back().flags & MB_ICONMASK, MB_ICONINFORMATION);
        }
        TBCooNs saved(kSys);
        EXPECT_EQ(saved.model().name_tables.at(49).size(), c.imported ? 3u : 2u);
    }
}

// A system binder that cannot be written: both commands say so under their
// own caption, the import shows no message of success, and the binder's file
// stays as it was.
TEST_F(SysNoteTest, AnUnwritableSystemBinderIsToldUnderTheCommandsCaption) {
    namespace fs = std::filesystem;
    WriteFile(Folder10() + "\\homukyo9.csv", "h\n1,150,a,新,b,c\n");
    const fs::path survey = win::MapPath(std::string(kSys) + "\\survey.dat");
    for (const bool import : {false, true}) {
        SCOPED_TRACE(import ? "bureau import" : "term adjustment");
        owl::ScriptedUser().Reset();
        owl::ScriptedUser().SetEcho(false);
        hostenv::ScriptResult("FILING:OnlineApi_SearchSupportExePath", 0);
        ASSERT_TRUE(TermTables(false).NameRow(49, 1, "東京法務局").Write(kSys));
        std::string before;
        ASSERT_TRUE(win::ReadWholeFile(std::string(kSys) + "\\survey.dat", before));
        fs::permissions(survey, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        TBCooNs bd(kSys);
        const char* caption = import ? kBureauCaption : kTermCaption;
        owl::ScriptedUser().AnswerMessageBox(IDYES, caption);
        if (import)
            sysnote::RunBureauImport(nullptr, &bd);
        else
            sysnote::RunTermAdjustment(nullptr, &bd);
        const auto& boxes = owl::ScriptedUser().MessageBoxes();
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_EQ(boxes[1].caption, caption);
        EXPECT_EQ(boxes[1].text, "変更したシステムデータを保存できませんでした。\n\n保存先：" + std::string(kSys));
        EXPECT_EQ(boxes[1].flags & MB_ICONMASK, MB_ICONSTOP);
        std::string after;
        ASSERT_TRUE(win::ReadWholeFile(std::string(kSys) + "\\survey.dat", after));
        EXPECT_EQ(after, before);
        fs::permissions(survey, fs::perms::owner_write, fs::perm_options::add);
    }
}

// Rows whose code is listed are renamed; the other entries are appended in
// code order with their codes; HasNoHighBureauCodes follows the table.
TEST_F(SysNoteTest, ImportRenamesExistingCodesAndAppendsTheRestInOrder) {
    const std::string folder10 = Folder10();
    WriteFile(folder10 + "\\homukyo9.csv",
              "h\n1,300,a,丙局,b,c\n2,120,a,甲局新,b,c\n3,250,a,乙局,b,c\n4,101,a,丁局新,b,c\n");
    binder::Fixture f;
    f.DataType(binder::kSystemDataType)
        .NameRow(49, 1, "東京法務局")
        .NameRow(49, 101, "丁局")
        .NameRow(49, 120, "甲局");
    ASSERT_TRUE(f.Write(kSys));
    TBCooNs bd(kSys);
    EXPECT_EQ(sysnote::HasNoHighBureauCodes(&bd), 0);
    EXPECT_EQ(sysnote::ImportLegalBureauList(&bd), 2);
    const NameTable& t = bd.model().name_tables.at(49);
    ASSERT_EQ(t.size(), 5u);
    EXPECT_EQ(Names(t), (std::vector<std::string>{"東京法務局", "丁局新", "甲局新", "乙局", "丙局"}));
    EXPECT_EQ(t[3].code, 250u);
    EXPECT_EQ(t[4].code, 300u);

    binder::Fixture low;
    low.DataType(binder::kSystemDataType).NameRow(49, 99, "x");
    ASSERT_TRUE(low.Write("C:\\BINDERS\\LOW"));
    TBCooNs lowbd("C:\\BINDERS\\LOW");
    EXPECT_EQ(sysnote::HasNoHighBureauCodes(&lowbd), 1);
}

}  // namespace
