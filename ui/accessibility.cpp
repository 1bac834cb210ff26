/*
 * Gives selected widgets their own accessibility readings through one Qt factory. Once the factory
 * is registered, Qt calls it with a class name and an object when it needs a reading, and a null
 * answer leaves the widget to Qt's own. Most kinds are picked by class name, but a plain label
 * also needs a property that MarkValueLabel sets. The adaptors keep no data of their own and ask
 * the widget at each query.
 */
#include "ui/accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "ui/hyper_link.h"

namespace {
// Written by MarkValueLabel and read by Factory; both must use the same property name.
constexpr char kValueLabel[] = "zeltenValueLabel";

// Strips mnemonic marks. A doubled ampersand is parked as \x01 so that removing the single ones
// cannot take it: "&Home && Away" becomes "Home & Away".
QString Plain(const QString& text) {
    QString plain = text;
    plain.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    plain.remove(QLatin1Char('&'));
    plain.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return plain;
}

class CMainWindowAccessible : public QAccessibleWidget {
  public:
    explicit CMainWindowAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::Window) {}
};

class CComboAccessible : public QAccessibleWidget {
  public:
    explicit CComboAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::ComboBox) {}
    // The cast holds because Factory makes this adaptor only for the QComboBox key, which Qt takes
    // from the object's class chain.
    QComboBox* Combo() const { return static_cast<QComboBox*>(object()); }

    QString text(QAccessible::Text t) const override {
        switch (t) {
            case QAccessible::Name:
                // Without an accessible name the query falls through to Qt's own answer below.
                if (!Combo()->accessibleName().isEmpty()) return Combo()->accessibleName();
                break;
            case QAccessible::Value:
                return Combo()->isEditable() && Combo()->lineEdit() ? Combo()->lineEdit()->text()
                                                                    : Combo()->currentText();
            default:
                break;
        }
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        s.editable = Combo()->isEditable();
        return s;
    }
    QStringList actionNames() const override {
        // Put in front of the inherited actions, which stay on offer because doAction passes on
        // the names it does not handle.
        return QStringList{showMenuAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override {
        if (action == showMenuAction() || action == pressAction())
            Combo()->showPopup();
        else
            QAccessibleWidget::doAction(action);
    }
};

class CLinkAccessible : public QAccessibleWidget {
  public:
    explicit CLinkAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::Link) {}
    CZelTenHyperLink* Link() const { return static_cast<CZelTenHyperLink*>(object()); }

    QString text(QAccessible::Text t) const override {
        switch (t) {
            case QAccessible::Name:
                // An explicit accessible name wins over the shown text, so the About window's
                // links read as "E-mail" and "Web Site".
                return Link()->accessibleName().isEmpty() ? Link()->text()
                                                          : Link()->accessibleName();
            case QAccessible::Description:
                // What a press opens: a reader can read the address without following it.
                return Link()->TargetUrl().toString();
            default:
                return QAccessibleWidget::text(t);
        }
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.linked = true;
        return s;
    }
    QStringList actionNames() const override {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override {
        if (action == pressAction())
            Link()->OnClicked();
        else
            QAccessibleWidget::doAction(action);
    }
};

// Separates what a label is from what it shows: the fax label in the About window has the name
// "Fax" and its whole text, prefix included, as the value.
class CValueLabelAccessible : public QAccessibleWidget {
  public:
    explicit CValueLabelAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::StaticText) {}
    QString text(QAccessible::Text t) const override {
        auto* label = static_cast<QLabel*>(object());
        switch (t) {
            case QAccessible::Name:
                return label->accessibleName().isEmpty() ? Plain(label->text())
                                                         : label->accessibleName();
            case QAccessible::Value:
                return label->text();
            default:
                return QAccessibleWidget::text(t);
        }
    }
};

// Qt tries an object's class names from the most derived upwards, so a hyperlink, itself a QLabel,
// is matched as a link before the QLabel key comes up. Null objects and non-widgets are turned
// away before the cast.
QAccessibleInterface* Factory(const QString& key, QObject* object) {
    if (object == nullptr || !object->isWidgetType()) return nullptr;
    auto* w = static_cast<QWidget*>(object);
    if (key == QLatin1String("CZelTennisDlg")) return new CMainWindowAccessible(w);
    if (key == QLatin1String("CZelTenHyperLink")) return new CLinkAccessible(w);
    if (key == QLatin1String("QComboBox")) return new CComboAccessible(w);
    // The property is read only when a reading is made, so setting it later does not change one
    // that already exists.
    if (key == QLatin1String("QLabel") && w->property(kValueLabel).toBool())
        return new CValueLabelAccessible(w);
    return nullptr;
}
}  // namespace

void InstallAccessibility() {
    // The static initialiser runs once, so repeated calls, such as one for each marked label,
    // register the factory a single time.
    static const bool installed = [] {
        QAccessible::installFactory(&Factory);
        return true;
    }();
    (void)installed;
}

void MarkValueLabel(QLabel* label) {
    InstallAccessibility();
    label->setProperty(kValueLabel, true);
    // A reading made before (setting a name makes one) is made again, as a value label.
    QAccessibleInterface* made = QAccessible::queryAccessibleInterface(label);
    // The query above makes a reading through Factory if none is cached, and by then the property
    // is set, so that one is already right. Only an earlier reading of another class is dropped,
    // and marking a label twice changes nothing.
    if (made != nullptr && dynamic_cast<CValueLabelAccessible*>(made) == nullptr)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}
