/*
 * Turns text looks into dynamic properties that the style sheet selects on, and runs callbacks
 * again when the theme changes. texte(), ton() and italique() go through proprieteStyle(), where
 * an invalid QVariant removes the property and so returns the widget to the sheet's default.
 */
#include "core/widgets/apparence.h"

#include <QEvent>
#include <QStyle>
#include <QVariant>
#include <QWidget>

namespace apparence {

namespace {
const char* nomTon(Ton t) {
    switch (t) {
        case Ton::aucun:
            return "";
        case Ton::secondaire:
            return "secondaire";
        case Ton::accent:
            return "accent";
        case Ton::succes:
            return "succes";
        case Ton::erreur:
            return "erreur";
        case Ton::avertissement:
            return "avertissement";
        case Ton::or_:
            return "or";
    }
    return "";
}

class SuiviTheme final : public QObject {
public:
    // The widget is both parent and watched object, so the tracker lives exactly as long as it
    // does.
    SuiviTheme(QWidget* w, std::function<void()> f) : QObject(w), f_(std::move(f)) { w->installEventFilter(this); }
    void definir(std::function<void()> f) { f_ = std::move(f); }
    void appliquer() const { f_(); }

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::PaletteChange || e->type() == QEvent::StyleChange) f_();
        // Lets the event through, so the widget still restyles itself.
        return false;
    }

private:
    std::function<void()> f_;
};
}  // namespace

// Qt matches property selectors when a widget is polished, so a changed property shows only after
// this round trip.
void repolir(QWidget* w) {
    if (!w) return;
    w->style()->unpolish(w);
    w->style()->polish(w);
    w->update();
}

void proprieteStyle(QWidget* w, const char* nom, const QVariant& valeur) {
    if (!w || w->property(nom) == valeur) return;
    w->setProperty(nom, valeur);
    // A widget not yet polished will read the property at its first polish.
    if (w->testAttribute(Qt::WA_WState_Polished)) repolir(w);
}

void aChaqueTheme(QWidget* w, std::function<void()> appliquer) {
    if (!w || !appliquer) return;
    SuiviTheme* suivi = w->findChild<SuiviTheme*>(QString(), Qt::FindDirectChildrenOnly);
    if (suivi)
        suivi->definir(std::move(appliquer));
    else
        suivi = new SuiviTheme(w, std::move(appliquer));
    suivi->appliquer();
}

void texte(QWidget* w, int taille, int graisse) {
    proprieteStyle(w, "taille", taille > 0 ? QVariant(QString::number(taille)) : QVariant());
    proprieteStyle(w, "graisse", graisse > 0 ? QVariant(QString::number(graisse)) : QVariant());
}

void ton(QWidget* w, Ton t) {
    proprieteStyle(w, "ton", t == Ton::aucun ? QVariant() : QVariant(QString::fromLatin1(nomTon(t))));
}

void italique(QWidget* w, bool oui) {
    proprieteStyle(w, "italique", oui ? QVariant(QStringLiteral("true")) : QVariant());
}

}  // namespace apparence
