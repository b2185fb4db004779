/*
 * Provides message pages that differ only in the glyph, texts and title size passed to
 * PageMessage, whose paintEvent does all the drawing, and a refusal dialog assembled from
 * DialogueSuperpose. The pages hold no child widgets for their text. The dialog reports back
 * through a callback instead of a return value.
 */
#include "core/widgets/pages_partagees.h"

#include "core/theme/app_theme.h"
#include "core/widgets/apparence.h"
#include "core/widgets/dialogue_superpose.h"
#include "core/widgets/largeur_dialogue.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

PageMessage::PageMessage(icones::Glyphe g, QString titre, QStringList lignes, int tailleTitre, QWidget* parent)
    : QWidget(parent), glyphe_(g), titre_(std::move(titre)), lignes_(std::move(lignes)), tailleTitre_(tailleTitre) {}

void PageMessage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QColor muet = AppTheme::courant().texteSecondaire;
    QFont ft = font();
    ft.setPixelSize(tailleTitre_);
    ft.setBold(true);
    QFont fl = font();
    fl.setPixelSize(13);
    // The metrics come from the very fonts used for drawing, so the heights summed below match
    // what is painted.
    const QFontMetrics mt(ft), ml(fl);
    const int hIcone = 56, g1 = 16, g2 = 8;
    const int hLignes = int(lignes_.size()) * ml.lineSpacing();
    const int total = hIcone + g1 + mt.height() + g2 + hLignes;
    // Centres the block as a whole. With a title height of 22 and two lines of 16, total is 56 +
    // 16 + 22 + 8 + 32 = 134, so a page 400 high starts at y = 133. From there y moves down past
    // each part drawn.
    int y = (height() - total) / 2;

    QColor c = muet;
    c.setAlphaF(0.4);
    p.setFont(icones::police(hIcone));
    p.setPen(c);
    p.drawText(QRect(0, y, width(), hIcone), Qt::AlignCenter, icones::texte(glyphe_));
    y += hIcone + g1;
    p.setFont(ft);
    p.setPen(muet);
    p.drawText(QRect(0, y, width(), mt.height()), Qt::AlignCenter, titre_);
    y += mt.height() + g2;
    // Starts again from the opaque colour, as c still carries the icon's 0.4 alpha.
    c = muet;
    c.setAlphaF(0.7);
    p.setFont(fl);
    p.setPen(c);
    for (const QString& l : lignes_) {
        // Each entry gets a box one line high and no word wrap, so a long message has to be split
        // by whoever supplies the lines.
        p.drawText(QRect(0, y, width(), ml.lineSpacing()), Qt::AlignCenter, l);
        y += ml.lineSpacing();
    }
}

EcranEnConstruction::EcranEnConstruction(QWidget* parent)
    : PageMessage(icones::chantier, QStringLiteral("Gestion de Vente"),
                  {QStringLiteral("Module en cours de développement")}, 18, parent) {
    setObjectName(QStringLiteral("EcranEnConstruction"));
}

namespace {
// Whoever edits the accounts gives themselves a register; the others ask someone who does.
QStringList lignesCaisseRequise(bool seRattacher) {
    if (!seRattacher)
        return {QStringLiteral("Votre compte n'est rattaché à aucune caisse."),
                QStringLiteral("Contactez un administrateur pour vous en assigner une.")};
    return {QStringLiteral("Votre compte n'est rattaché à aucune caisse."),
            QStringLiteral("Choisissez votre caisse dans « Paramètres » → « Utilisateurs », puis reconnectez-vous."),
            QStringLiteral("Pas encore de caisse ? Créez-la dans « Paramètres » → « Caisse de vente ».")};
}
}  // namespace

CaisseRequiseView::CaisseRequiseView(bool seRattacher, QWidget* parent)
    : PageMessage(icones::caisse, QStringLiteral("Aucune caisse assignée"), lignesCaisseRequise(seRattacher), 18,
                  parent) {
    setObjectName(QStringLiteral("CaisseRequiseView"));
}

// Returns as soon as the dialog has been opened, without waiting for the answer; what must follow
// the closing belongs in fini.
DialogueSuperpose* alerterCaisseRequise(QWidget* contexte, const QString& message, std::function<void()> fini) {
    auto* d = new DialogueSuperpose(contexte, responsiveDialogWidth(contexte, 360));
    d->setObjectName(QStringLiteral("DialogueCaisseRequise"));
    d->definirTitre(icones::caisse, QStringLiteral("Opération impossible"), RoleCouleur::erreur, 15);
    auto* m = new QLabel(message, d->carte());
    m->setWordWrap(true);
    apparence::texte(m, 13);
    d->contenu()->addWidget(m);
    auto* ok = new QPushButton(QStringLiteral("OK"), d->carte());
    ok->setProperty("variante", "texte");
    d->ajouterAction(ok);
    // OK only closes the dialog. fini hangs on the ferme signal below, so it has a single place to
    // run from whatever closed the dialog.
    QObject::connect(ok, &QPushButton::clicked, d, [d] { d->fermer(0); });
    // This pointer is null when contexte has been destroyed and also when it was null from the
    // start; fini is skipped in both cases.
    QPointer<QWidget> garde(contexte);
    QObject::connect(d, &DialogueSuperpose::ferme, d, [garde, fini = std::move(fini)](int) {
        if (garde && fini) fini();
    });
    // Opened last, once the content and the ferme connection are in place.
    d->ouvrir();
    return d;
}
