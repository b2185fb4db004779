// A dialog kept from one use to the next (the till's print question) changes its title while in
// reserve: each title reads whole once the dialog shows, one line or two, at the window's width of the
// moment, and a title of the same lines leaves the card where it stood.

#include "core/widgets/dialogue_superpose.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

const QString kCourt = QStringLiteral("Vente N°12 enregistrée");
const QString kCourtAutre = QStringLiteral("Vente N°1234567 enregistrée");
const QString kLong = QStringLiteral(
    "Vente N°12 enregistrée sur la caisse du comptoir de la terrasse, "
    "ticket à remettre au client avec sa monnaie");

struct Question {
    QWidget fenetre;
    DialogueSuperpose* d = nullptr;
    QLabel* titre = nullptr;
    Question() {
        fenetre.resize(900, 700);
        fenetre.show();
        d = new DialogueSuperpose(&fenetre, 460);
        d->definirFermableDehors(false);
        d->definirTitre(icones::coche, QStringLiteral("Vente enregistrée"), RoleCouleur::succes);
        auto* texte = new QLabel(QStringLiteral("Voulez-vous imprimer le ticket ?"), d->carte());
        texte->setWordWrap(true);
        d->contenu()->addWidget(texte);
        for (const char* t : {"Ignorer", "Facture A4/A5", "Aperçu", "Imprimer"})
            d->ajouterAction(new QPushButton(QString::fromUtf8(t), d->carte()));
        d->definirReutilisable(true);
        d->tenirPret();
        for (QLabel* l : d->carte()->findChildren<QLabel*>())
            if (l->text() == QStringLiteral("Vente enregistrée")) titre = l;
    }
    void repos() {
        for (int i = 0; i < 3; ++i) {
            QApplication::sendPostedEvents();
            QApplication::processEvents();
        }
    }
    // One use: the title changed in reserve, then shown and closed.
    QRect utiliser(const QString& texte) {
        d->reprendre();
        d->changerTexteTitre(texte);
        d->ouvrir();
        repos();
        const QRect carte = d->carte()->geometry();
        EXPECT_EQ(titre->text(), texte);
        // Whole: the label holds the height its text takes at its width, and lies inside the card.
        EXPECT_GE(titre->contentsRect().height(), titre->heightForWidth(titre->width())) << texte.toStdString();
        EXPECT_TRUE(d->carte()->rect().contains(titre->mapTo(d->carte(), titre->rect().bottomRight())))
            << texte.toStdString();
        d->fermer(1);
        repos();
        return carte;
    }
};

TEST(DialogueReutilise, UnTitreDesMemesLignesLaisseLaCarteEnPlace) {
    Question q;
    const QRect premiere = q.utiliser(kCourt);
    EXPECT_EQ(q.utiliser(kCourtAutre), premiere);
    EXPECT_EQ(q.utiliser(kCourt), premiere);
}

TEST(DialogueReutilise, UnTitrePlusLongSeLitEnEntierPuisLaCarteRevient) {
    Question q;
    q.utiliser(kCourt);
    const QRect courte = q.utiliser(kCourtAutre);
    const QRect longue = q.utiliser(kLong);
    EXPECT_GT(longue.height(), courte.height());
    EXPECT_GT(q.titre->height(), q.titre->fontMetrics().height());
    EXPECT_EQ(q.utiliser(kCourtAutre).height(), courte.height());
}

TEST(DialogueReutilise, LeTitreSuitLaLargeurDeLaFenetreDuMoment) {
    Question q;
    q.utiliser(kCourt);
    // A window narrower than the card: the card and its title take the room there is.
    q.fenetre.resize(300, 700);
    q.repos();
    const QRect etroite = q.utiliser(kCourtAutre);
    EXPECT_LE(etroite.width(), 300);
    EXPECT_LE(q.titre->width(), etroite.width());
    q.fenetre.resize(900, 700);
    q.repos();
    const QRect large = q.utiliser(kCourt);
    EXPECT_GT(large.width(), etroite.width());
}

}  // namespace
