// The keyboard and mouse paths that the Inputs and Outputs lists share: the Tab order, the Alt
// shortcuts of the row buttons, a double click that edits the row, Esc that asks before
// discarding and Enter that is OK. The texts and the checks of each list are in
// inputs_dlg_test.cpp and outputs_dlg_test.cpp.
#include "ui/port_list_dlg.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include "ports/port_supervisor.h"
#include "ui/accessible_check.h"
#include "ui/inputs_dlg.h"
#include "ui/list_ctrl.h"
#include "ui/modal_answer.h"
#include "ui/outputs_dlg.h"

namespace {

PortSettings Serial(const std::string& name, int number) {
    PortSettings s;
    s.nKind = kPortSerial;
    s.nPort = number;
    s.strName = name;
    return s;
}

struct InputsList {
    using Dlg = CZelTenInputsDlg;
    using Editor = CZelTenInputDlg;
    static constexpr const char* kName = "Inputs";
    static constexpr const char* kNoun = "input";
    static constexpr bool kOkAsksFirst = false;
    static void AddRecord(CZelTenConfiguration& c, const PortSettings& s) {
        CZelTenPortInput in;
        in.SetSettings(s);
        c.SetInput(-1, in);
    }
};

struct OutputsList {
    using Dlg = CZelTenOutputsDlg;
    using Editor = CZelTenOutputDlg;
    static constexpr const char* kName = "Outputs";
    static constexpr const char* kNoun = "output";
    static constexpr bool kOkAsksFirst = true;  // "ZelTennis is about to perform ..."
    static void AddRecord(CZelTenConfiguration& c, const PortSettings& s) {
        CZelTenPortOutput out;
        out.SetSettings(s);
        c.SetOutput(-1, out);
    }
};

template <class List>
class PortListKeys : public ::testing::Test {
  protected:
    void SetUp() override {
        m_live.SetErrorSink([](const std::string&) {});
        List::AddRecord(m_live, Serial("/dev/ttyS1", 1));
        List::AddRecord(m_live, Serial("/dev/ttyS2", 2));
    }
    QString Focused() const {
        QWidget* w = QApplication::focusWidget();
        return w ? AccessibleNameOf(w) : QString();
    }
    // Alt + key on the dialog, made active again after the box or editor before; a shortcut's
    // click comes after its animation.
    static void Alt(typename List::Dlg& dlg, Qt::Key key) {
        dlg.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
        QTest::keyClick(dlg.windowHandle(), key, Qt::AltModifier);
    }

    CZelTenConfiguration m_live;
    PortSupervisor m_ports{m_live};
    ChangeService m_changes{m_live, m_ports};
};

using Lists = ::testing::Types<InputsList, OutputsList>;
TYPED_TEST_SUITE(PortListKeys, Lists);

}  // namespace

TYPED_TEST(PortListKeys, TabShortcutsDoubleClickEscAndEnter) {
    using Dlg = typename TypeParam::Dlg;
    using Editor = typename TypeParam::Editor;
    const std::string noun = TypeParam::kNoun;
    Dlg dlg(&this->m_changes);
    dlg.show();
    dlg.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));

    // Tab from the list runs through OK, Cancel and the row buttons and back to the list.
    dlg.List()->setFocus();
    ASSERT_EQ(this->Focused(), TypeParam::kName);
    QStringList order;
    for (int k = 0; k < 7; ++k) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        order << this->Focused();
    }
    EXPECT_EQ(order,
              (QStringList{"OK", "Cancel", "Edit", "Add", "Remove", "Monitor", TypeParam::kName}));

    // Alt+E, Alt+R and Alt+M reach their handlers (no row is selected yet).
    const std::pair<Qt::Key, std::string> shortcuts[] = {
        {Qt::Key_E, "edit"}, {Qt::Key_R, "remove"}, {Qt::Key_M, "monitor"}};
    for (const auto& [key, verb] : shortcuts) {
        CBoxSeen seen;
        AnswerBox(QMessageBox::Ok, &seen);
        this->Alt(dlg, key);
        ASSERT_TRUE(WaitUntil([&] { return seen.bShown; })) << verb;
        EXPECT_EQ(seen.strText.toStdString(), "Please select an " + noun + " to " + verb + ".");
    }
    // Alt+A opens the editor on a new record; its Cancel adds nothing.
    bool added = false;
    WhenShown<Editor>([&](Editor* e) {
        added = true;
        EXPECT_EQ(e->PortEdit()->text(), "");
        e->reject();
    });
    this->Alt(dlg, Qt::Key_A);
    ASSERT_TRUE(WaitUntil([&] { return added; }));
    EXPECT_EQ(dlg.List()->GetItemCount(), 2);

    // A double click on a row edits that row.
    QString edited;
    WhenShown<Editor>([&](Editor* e) {
        edited = e->PortEdit()->text();
        e->reject();
    });
    QTreeWidgetItem* second = dlg.List()->topLevelItem(1);
    const QPoint at = dlg.List()->visualItemRect(second).center();
    QTest::mouseClick(dlg.List()->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(dlg.List()->viewport(), Qt::LeftButton, {}, at);
    ASSERT_TRUE(WaitUntil([&] { return !edited.isEmpty(); }));
    EXPECT_EQ(edited, "/dev/ttyS2 9600 8N1");

    // Esc asks before the edits go; No keeps the dialog.
    CBoxSeen esc;
    AnswerBox(QMessageBox::No, &esc);
    QTest::keyClick(dlg.List(), Qt::Key_Escape);
    EXPECT_EQ(esc.strText.toStdString(),
              "Any changes made to the " + noun + "s list will be lost.\n\n\tAre you sure?");
    EXPECT_TRUE(dlg.isVisible());

    // Enter on the list is OK (the Outputs list asks first; answered No, it stays open).
    CBoxSeen ask;
    if (TypeParam::kOkAsksFirst) AnswerBox(QMessageBox::No, &ask);
    dlg.List()->setFocus();
    QTest::keyClick(dlg.List(), Qt::Key_Return);
    EXPECT_EQ(ask.bShown, TypeParam::kOkAsksFirst);
    EXPECT_EQ(dlg.isVisible(), TypeParam::kOkAsksFirst);
    if (!TypeParam::kOkAsksFirst) {
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
    }
}
