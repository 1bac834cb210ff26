// The player list: name order on insertion, numbers that a rename keeps and that follow the
// highest one, removal and Clear All questions, an emptied name turning into the removal
// question, and Cancel discarding everything.
#include "ui/players_dlg.h"

#include <gtest/gtest.h>

#include <QLineEdit>

#include "config/configuration.h"
#include "ports/port_supervisor.h"
#include "ui/accessible_check.h"
#include "ui/list_ctrl.h"
#include "ui/modal_answer.h"

namespace {

// Holds a live configuration in a directory of its own, with the services the dialog needs. Tests
// fill m_live directly, work on the dialog and then compare its working copy with m_live, which
// may change only on OK.
class PlayersDlg : public ::testing::Test {
  protected:
    void SetUp() override {
        // Process id and test name together keep tests that run at the same time out of each
        // other's files.
        m_dir = std::filesystem::temp_directory_path() /
                ("zelten-playersdlg-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_dir);
        m_live.SetDataDirectory(m_dir);
        m_live.SetErrorSink([](const std::string&) {});
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }
    // Appends at the end with the number given and does no sorting, so a test can set up gaps in
    // the numbers and lists that are out of name order.
    void AddLive(int number, const std::string& name) {
        CZelTenPlayer p;
        p.SetNumber(number);
        p.SetName(name);
        m_live.InsertPlayer(m_live.GetNumPlayers(), p);
    }
    // Runs Add or Edit with the name typed into Add/Edit Player.
    static void Type(CZelTenPlayersDlg& dlg, void (CZelTenPlayersDlg::*handler)(),
                     const QString& name, QString* pShownName = nullptr) {
        // The watch is armed before the handler is called, because the handler blocks until the
        // player dialog closes. The captures are copies; pShownName must point to something that
        // outlives the call.
        WhenShown<CZelTenPlayerDlg>([=](CZelTenPlayerDlg* d) {
            // Read before the text is replaced, to catch the name the dialog opened with.
            if (pShownName) *pShownName = d->NameEdit()->text();
            d->NameEdit()->setText(name);
            d->accept();
        });
        (dlg.*handler)();
    }
    static std::vector<std::string> Rows(const CZelTenPlayersDlg& dlg) {
        std::vector<std::string> rows;
        for (int i = 0; i < dlg.List()->GetItemCount(); ++i)
            rows.push_back(dlg.List()->GetItemText(i, 0).toStdString());
        return rows;
    }
    // In list order, so the result shows both which number a player has and where the player
    // stands.
    static std::vector<int> Numbers(const CZelTenConfiguration& c) {
        std::vector<int> n;
        for (int i = 0; i < c.GetNumPlayers(); ++i) n.push_back(c.GetPlayer(i).GetNumber());
        return n;
    }
    std::filesystem::path m_dir;
    // m_ports and m_changes are built from m_live, so it is declared first and destroyed last.
    CZelTenConfiguration m_live;
    PortSupervisor m_ports{m_live};
    ChangeService m_changes{m_live, m_ports};
};

using Names = std::vector<std::string>;

}  // namespace

TEST_F(PlayersDlg, AddPutsTheNameInOrderSelectedWithTheNextNumber) {
    AddLive(1, "Alice");
    AddLive(4, "Carol");
    CZelTenPlayersDlg dlg(&m_changes);
    dlg.show();
    Type(dlg, &CZelTenPlayersDlg::OnAdd, "Bob");
    EXPECT_EQ(Rows(dlg), (Names{"Alice", "Bob", "Carol"}));
    EXPECT_EQ(dlg.List()->GetSelectedItem(), 1);
    // The new number is the highest one plus one: with 1 and 4 in use Bob gets 5, not the free 2.
    // The number follows the order of entry, the place in the list follows the name.
    EXPECT_EQ(Numbers(dlg.WorkingCopy()), (std::vector<int>{1, 5, 4}));
    // The same name again goes after the one there; blanks are a name.
    Type(dlg, &CZelTenPlayersDlg::OnAdd, "Bob");
    Type(dlg, &CZelTenPlayersDlg::OnAdd, " ");
    EXPECT_EQ(Rows(dlg), (Names{" ", "Alice", "Bob", "Bob", "Carol"}));
    // The second Bob got 6 and the blank name 7, which sorts ahead of the letters.
    EXPECT_EQ(Numbers(dlg.WorkingCopy()), (std::vector<int>{7, 1, 5, 6, 4}));
    CBoxSeen empty;
    // Two watches run at once here. This one only takes a message box, so it keeps polling while
    // the player dialog armed by Type() is open and catches the message that the empty name brings
    // up.
    AnswerBox(QMessageBox::Ok, &empty);
    Type(dlg, &CZelTenPlayersDlg::OnAdd, "");
    EXPECT_EQ(empty.strText, "No player entered.");
    EXPECT_EQ(dlg.WorkingCopy().GetNumPlayers(), 5);
    // Row 0 is the blank name added last; the refused entry leaves the selection there.
    EXPECT_EQ(dlg.List()->GetSelectedItem(), 0);
    EXPECT_EQ(m_live.GetNumPlayers(), 2) << "nothing live before OK";
    EXPECT_EQ(UnnamedControls(&dlg), std::vector<std::string>{});
    EXPECT_EQ(ShortcutLabelsWithoutField(&dlg), std::vector<std::string>{});
}

TEST_F(PlayersDlg, RenameKeepsTheNumberAndMovesTheRow) {
    AddLive(1, "Alice");
    AddLive(2, "Bob");
    AddLive(3, "Carol");
    CZelTenPlayersDlg dlg(&m_changes);
    dlg.show();
    dlg.List()->SelectItem(0);
    QString shown;
    Type(dlg, &CZelTenPlayersDlg::OnEdit, "Zoe", &shown);
    EXPECT_EQ(shown, "Alice");
    EXPECT_EQ(Rows(dlg), (Names{"Bob", "Carol", "Zoe"}));
    EXPECT_EQ(dlg.List()->GetSelectedItem(), 2);
    // Zoe takes number 1 along to the last row, so the numbers read 2, 3, 1.
    EXPECT_EQ(Numbers(dlg.WorkingCopy()), (std::vector<int>{2, 3, 1}));
}

TEST_F(PlayersDlg, NumbersAfterRemovalAndClearAll) {
    AddLive(1, "Alice");
    AddLive(2, "Bob");
    CZelTenPlayersDlg dlg(&m_changes);
    dlg.show();
    dlg.List()->SelectItem(1);
    CBoxSeen remove;
    AnswerBox(QMessageBox::Yes, &remove);
    dlg.OnRemove();
    EXPECT_EQ(remove.strText.toStdString(),
              "You are about to remove player:  Bob\n\n\tAre you sure?");
    EXPECT_EQ(remove.defaultButton, QMessageBox::No);
    // The selection is cleared and does not move on to a neighbour.
    EXPECT_EQ(dlg.List()->GetSelectedItem(), -1);
    Type(dlg, &CZelTenPlayersDlg::OnAdd, "Dan");
    // Bob's 2 went with him and left 1 as the highest, so Dan gets 2 again.
    EXPECT_EQ(Numbers(dlg.WorkingCopy()), (std::vector<int>{1, 2})) << "the highest number again";

    CBoxSeen clear;
    AnswerBox(QMessageBox::No, &clear);
    dlg.OnClearAll();
    EXPECT_EQ(clear.strText.toStdString(),
              "You are about to clear the player list.\n\n\tAre you sure?");
    EXPECT_EQ(dlg.WorkingCopy().GetNumPlayers(), 2);
    // The same record is used again; AnswerBox overwrites all its fields.
    AnswerBox(QMessageBox::Yes, &clear);
    dlg.OnClearAll();
    EXPECT_EQ(Rows(dlg), Names{});
    Type(dlg, &CZelTenPlayersDlg::OnAdd, "Eve");
    // With an empty list the numbering starts at 1 again.
    EXPECT_EQ(Numbers(dlg.WorkingCopy()), (std::vector<int>{1}));
}

TEST_F(PlayersDlg, EmptiedNameAsksForTheRemovalOfTheOldName) {
    AddLive(1, "Alice");
    AddLive(2, "Bob");
    CZelTenPlayersDlg dlg(&m_changes);
    dlg.show();
    // No has to come first: it leaves Bob in row 1 for the second round, in which Yes removes him.
    for (auto answer : {QMessageBox::No, QMessageBox::Yes}) {
        dlg.List()->SelectItem(1);
        CBoxSeen question;
        WhenShown<CZelTenPlayerDlg>([&](CZelTenPlayerDlg* d) {
            d->NameEdit()->setText("");
            // Armed before accept(), so that it is already waiting when the removal question
            // opens.
            AnswerBox(answer, &question);
            d->accept();
        });
        dlg.OnEdit();
        EXPECT_EQ(question.strText.toStdString(),
                  "You are about to remove player:  Bob\n\n\tAre you sure?");
        if (answer == QMessageBox::No) {
            EXPECT_EQ(Rows(dlg), (Names{"Alice", "Bob"})) << "No leaves the player unchanged";
        }
    }
    EXPECT_EQ(Rows(dlg), (Names{"Alice"}));
}

TEST_F(PlayersDlg, NoSelectionMessages) {
    AddLive(1, "Alice");
    CZelTenPlayersDlg dlg(&m_changes);
    dlg.show();
    // Nothing has been selected in the list, so both handlers must answer with their message
    // although there is a player.
    for (auto [handler, text] :
         {std::pair{&CZelTenPlayersDlg::OnEdit, "Please select a player to edit."},
          std::pair{&CZelTenPlayersDlg::OnRemove, "Please select a player to remove."}}) {
        CBoxSeen seen;
        AnswerBox(QMessageBox::Ok, &seen);
        (dlg.*handler)();
        EXPECT_EQ(seen.strText.toStdString(), text);
    }
}

TEST_F(PlayersDlg, FileOrderIsShownAndCancelYesDiscardsEverything) {
    AddLive(3, "Zed");  // not name order, as a file may hold it
    AddLive(1, "Alice");
    {
        CZelTenPlayersDlg dlg(&m_changes);
        dlg.show();
        EXPECT_EQ(Rows(dlg), (Names{"Zed", "Alice"}));
        Type(dlg, &CZelTenPlayersDlg::OnAdd, "Bob");
        dlg.List()->SelectItem(0);
        Type(dlg, &CZelTenPlayersDlg::OnEdit, "Yves");
        CBoxSeen cancel;
        AnswerBox(QMessageBox::Yes, &cancel);
        // Cancel asks first because of the two changes above; Yes closes the dialog and drops the
        // working copy.
        dlg.reject();
        EXPECT_EQ(cancel.strText.toStdString(),
                  "Any changes made to the player list will be lost.\n\n\tAre you sure?");
    }
    EXPECT_EQ(m_live.GetNumPlayers(), 2);
    EXPECT_EQ(m_live.GetPlayer(0).GetName(), "Zed");
    // Filling m_live directly and cancelling have both written no file, so the file read at the
    // end can only come from the OK below.
    EXPECT_FALSE(std::filesystem::exists(m_live.GetFilePath()));
    {
        CZelTenPlayersDlg dlg(&m_changes);
        dlg.show();
        Type(dlg, &CZelTenPlayersDlg::OnAdd, "Bob");
        dlg.accept();
    }
    ASSERT_EQ(m_live.GetNumPlayers(), 3);
    // Inserted before the first name that sorts after it.
    EXPECT_EQ(m_live.GetPlayer(0).GetName(), "Bob");
    // The highest live number is 3, so Bob gets 4. The cancelled dialog has used up no number.
    EXPECT_EQ(m_live.GetPlayer(0).GetNumber(), 4);
    m_live.WaitForCommits();  // the commit thread writes the file
    CZelTenConfiguration file;
    file.SetDataDirectory(m_dir);
    ASSERT_TRUE(file.LoadFromFile());
    EXPECT_EQ(file.GetNumPlayers(), 3);
}

TEST_F(PlayersDlg, NameOutsideLatin1IsRefused) {
    CZelTenPlayer player;
    // The player dialog is used on its own here and writes the name into `player` when accept()
    // lets it through.
    CZelTenPlayerDlg dlg(&player);
    dlg.show();
    // The UTF-8 bytes C3 AB are the letter U+00EB, which Latin-1 has; E2 82 AC is the euro sign
    // U+20AC, which it lacks. That one character makes the dialog refuse the whole name.
    dlg.NameEdit()->setText(QString::fromUtf8("Zo\xC3\xAB \xE2\x82\xAC"));
    CBoxSeen seen;
    AnswerBox(QMessageBox::Ok, &seen);
    dlg.accept();
    EXPECT_TRUE(seen.bShown);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(player.GetName(), "");
    // A tab pasted into the name would make a file the configuration check refuses.
    dlg.NameEdit()->setText(QStringLiteral("Zo\tAdams"));
    // Cleared so that bShown from the first refusal cannot pass for the second.
    seen = CBoxSeen();
    AnswerBox(QMessageBox::Ok, &seen);
    dlg.accept();
    EXPECT_TRUE(seen.bShown);
    EXPECT_EQ(player.GetName(), "");
    // No watch is armed this time, since this name must go through without a message.
    dlg.NameEdit()->setText(QString::fromUtf8("Zo\xC3\xAB"));
    dlg.accept();
    // The name is stored in Latin-1: the two UTF-8 bytes typed have become the single byte EB.
    EXPECT_EQ(player.GetName(), "Zo\xEB");
}
