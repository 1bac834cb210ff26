#include "ui/change_question.h"

#include <QStringList>

#include "ui/message_box.h"
#include "ui/qt_text.h"

ChangeResult SubmitAsking(QWidget* parent, ChangeService& changes, VenueChange change,
                          ChangeService::Settled settled) {
    for (;;) {
        ChangeResult r = changes.Submit(change, {}, settled);
        if (r.outcome != ChangeResult::EOutcome::kChangedMeanwhile) return r;
        // Asked without the configuration's lock: the courts go on scoring, and a change that
        // comes during the question is asked about in turn.
        QStringList sources, fields;
        for (const std::string& s : r.newerSources) sources << ToQt(s);
        for (const std::string& k : r.newerKeys) fields << ToQt(DescribeChangeKey(k));
        const QString text =
            QString(kMsgChangedMeanwhile).arg(sources.join(" and "), fields.join(", "));
        change = AskYesNo(parent, text, QMessageBox::Warning)
                     ? ChangeService::KeepingMine(std::move(change), r)
                     : ChangeService::KeepingNewer(std::move(change), r);
    }
}
