/*
 * Builds two small overlay cards and turns typed text into numbers. Each card is filled before it
 * is opened, and its pointer goes back to the caller. The two readers rely on lireReel for the
 * conversion, while limiterAuxNombres restricts what a field accepts as it is typed.
 */
#include "screens/shared/widgets/dialogues_stock.h"

#include "core/utils/bornes_saisie.h"
#include "core/theme/app_theme.h"
#include "core/widgets/apparence.h"
#include "core/widgets/dialogue_superpose.h"
#include "core/widgets/indicateur.h"
#include "core/widgets/largeur_dialogue.h"
#include "platform/montant.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace stockdialogues {

DialogueSuperpose* dialogAvertissement(QWidget* contexte, const QString& titre, const QString& texte) {
    auto* d = new DialogueSuperpose(contexte, responsiveDialogWidth(contexte, 340));
    d->setObjectName(QStringLiteral("dialogAvertissement"));
    d->definirTitre(icones::avertissement, titre, RoleCouleur::avertissement);
    auto* l = new QLabel(texte, d->carte());
    l->setObjectName(QStringLiteral("texteAvertissement"));
    l->setWordWrap(true);
    d->contenu()->addWidget(l);
    auto* ok = new QPushButton(QStringLiteral("OK"), d->carte());
    ok->setProperty("variante", "texte");
    QObject::connect(ok, &QPushButton::clicked, d, [d] { d->fermer(0); });
    d->ajouterAction(ok);
    d->ouvrir();
    return d;
}

// The card gets no button and ignores outside taps, so the caller needs the returned pointer to
// close it when the wait ends.
DialogueSuperpose* dialogueAttente(QWidget* contexte, const QString& texte) {
    auto* d = new DialogueSuperpose(contexte, 260);
    d->setObjectName(QStringLiteral("dialogueAttente"));
    d->definirFermableDehors(false);
    auto* ligne = new QWidget(d->carte());
    auto* h = new QHBoxLayout(ligne);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(14);
    h->addStretch(1);
    h->addWidget(new Indicateur(22, {}, ligne));
    auto* l = new QLabel(texte, ligne);
    apparence::texte(l, 0, 600);
    h->addWidget(l);
    h->addStretch(1);
    d->contenu()->addWidget(ligne);
    d->ouvrir();
    return d;
}

double parse(const QString& texte) { return lireReel(texte).value_or(0.0); }

// Strips plain, no-break and narrow no-break spaces, so "1 250,5" reaches lireReel as "1250,5". A
// field holding nothing but spaces returns 0 before that call, which keeps it apart from
// unreadable text.
std::optional<double> lirePositif(const QString& texte) {
    QString t = texte.trimmed();
    t.remove(QLatin1Char(' '));
    t.remove(QChar(0x00A0));
    t.remove(QChar(0x202F));
    if (t.isEmpty()) return 0.0;
    const std::optional<double> v = lireReel(t);
    if (!v || *v < 0) return std::nullopt;
    return v;
}

// The integer digit count comes from bornes::chiffresEntiers. If that gives 8 and decimales is 2,
// "12 500,75" passes, while a ninth integer digit or a third decimal is refused. Empty text
// matches too. The field owns the validator.
void limiterAuxNombres(QLineEdit* champ, int precision, int decimales, bool signe) {
    const QString motif = QStringLiteral(" *%1([0-9] *){0,%2}([.,][0-9]{0,%3})?")
                              .arg(signe ? QStringLiteral("(- *)?") : QString())
                              .arg(bornes::chiffresEntiers(precision, decimales))
                              .arg(decimales);
    champ->setValidator(new QRegularExpressionValidator(QRegularExpression(motif), champ));
}

}  // namespace stockdialogues
