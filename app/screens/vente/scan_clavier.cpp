/*
 * Tells a scanned code from hand typing by the time between keys. Characters still reach the field
 * while they are buffered; Enter after a fast run that is long enough and accepted restores the
 * field and hands over the code.
 */
#include "screens/vente/scan_clavier.h"

#include <QKeyEvent>
#include <QLineEdit>

#include <utility>

ScanClavier::ScanClavier(std::function<bool(const QString&)> estCode, std::function<void(const QString&)> scanner,
                         QObject* parent)
    : QObject(parent), estCode_(std::move(estCode)), scanner_(std::move(scanner)) {}

void ScanClavier::surveiller(QLineEdit* champ) {
    if (champ) champ->installEventFilter(this);
}

void ScanClavier::oublier() {
    champ_.clear();
    code_.clear();
    derniere_ = -1;
}

bool ScanClavier::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::KeyPress)
        if (auto* champ = qobject_cast<QLineEdit*>(o)) return touche(champ, static_cast<const QKeyEvent&>(*e));
    if (e->type() == QEvent::FocusOut && o == champ_) oublier();
    return QObject::eventFilter(o, e);
}

bool ScanClavier::touche(QLineEdit* champ, const QKeyEvent& e) {
    const qint64 t = qint64(e.timestamp());
    // The gap is measured from the previous key, not from the start of the run; -1 means no run.
    const bool suite = champ == champ_ && derniere_ >= 0 && t - derniere_ <= kEcartMaxMs;
    if (e.key() == Qt::Key_Return || e.key() == Qt::Key_Enter) {
        const QString code = code_;
        const bool scan = suite && code.size() >= kLongueurMin && estCode_ && estCode_(code);
        const QString avant = avant_;
        const int curseur = curseur_;
        // Reset after the copies and before the callbacks, so keys handled during them start a new
        // run.
        oublier();
        if (!scan) return false;
        // As an edit of the cashier's, so that what the field feeds follows it back.
        champ->setText(avant);
        champ->setCursorPosition(curseur);
        // setText() doesn't emit textEdited by itself.
        Q_EMIT champ->textEdited(avant);
        if (scanner_) scanner_(code);
        // Swallows Enter, so the field never sees it.
        return true;
    }
    const QString texte = e.text();
    const bool imprimable = texte.size() == 1 && texte.at(0).isPrint() &&
                            !(e.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (!imprimable) {
        oublier();
        return false;
    }
    if (!suite) {
        champ_ = champ;
        // The filter runs before the field inserts the character: "ab" followed by a scanned code
        // returns to "ab".
        avant_ = champ->text();
        curseur_ = champ->cursorPosition();
        code_.clear();
    }
    code_ += texte;
    derniere_ = t;
    return false;
}
