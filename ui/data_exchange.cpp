/*
 * Both checks send every refusal through Refuse, whose false becomes their own result. The
 * caller's value is written only after the last test has passed, so a refused field leaves it as
 * it was.
 */
#include "ui/data_exchange.h"

#include <QLineEdit>

#include "ui/message_box.h"
#include "ui/qt_text.h"
#include "ui/spin_edit.h"

namespace {

bool Refuse(QWidget* dialog, QWidget* field, const QString& text) {
    ShowPlainMessage(dialog, text);
    field->setFocus(Qt::OtherFocusReason);
    // With the text selected, the next key typed replaces the refused entry. The casts give null
    // for other widget types, which get the focus only.
    if (auto* edit = qobject_cast<QLineEdit*>(field)) edit->selectAll();
    if (auto* spin = qobject_cast<SpinEdit*>(field)) spin->selectAll();
    return false;
}

}  // namespace

bool ExchangeInt(QWidget* dialog, SpinEdit* field, int nMin, int nMax, int* pValue) {
    int n = 0;
    if (!ParseFieldInt(field->Text(), n))
        return Refuse(dialog, field, QString::fromLatin1(kMsgEnterInteger));
    // Both bounds are allowed: with 0 to 99, 99 passes and 100 is refused.
    if (n < nMin || n > nMax) return Refuse(dialog, field, RangeMessage(nMin, nMax));
    *pValue = n;
    return true;
}

bool ExchangeText(QWidget* dialog, QLineEdit* field, int nMaxChars, std::string* pValue) {
    const QString text = field->text();
    if (nMaxChars >= 0 && text.size() > nMaxChars)
        return Refuse(dialog, field,
                      QStringLiteral("Please enter no more than %1 character%2.")
                          .arg(nMaxChars)
                          .arg(nMaxChars == 1 ? "" : "s"));
    const std::optional<std::string> latin1 = FromQt(text);
    if (!latin1)
        return Refuse(dialog, field,
                      QStringLiteral("\"%1\" holds a character that the configuration file "
                                     "cannot store; please use Latin-1 letters only.")
                          .arg(text));
    // A pasted tab or line break: the configuration check refuses names with control
    // characters, so the program never writes one.
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return Refuse(dialog, field,
                          QStringLiteral("The text holds a control character (a tab or a line "
                                         "break, perhaps pasted); please type it without."));
    *pValue = *latin1;
    return true;
}

QString WithoutMnemonic(const QString& text) {
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A pair gives one '&' and the extra step skips its second half; a single one is dropped,
        // also at the very end. "&Save && Exit" becomes "Save & Exit".
        if (text[i] == '&') {
            if (i + 1 < text.size() && text[i + 1] == '&')
                out += '&';
            else
                continue;
            ++i;
            continue;
        }
        out += text[i];
    }
    return out;
}
