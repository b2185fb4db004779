// The listing flow's preview with its "A4" / "A5" switch, over the supplier transactions list: it
// opens on the shop's format, and each switch builds the document again with the other page size and
// text sizes; a listing that asks for no switch shows none.

#include "core/utils/police_pdf.h"
#include "core/widgets/apercu_pdf.h"
#include "core/widgets/dialogue_superpose.h"
#include "core/widgets/impression_liste.h"
#include "core/widgets/tache.h"
#include "pdf/outils/lecture_pdf.h"
#include "services/fournisseurs/listes_fournisseurs_pdf.h"
#include "support/attente.h"
#include "support/captures.h"

#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Drives a supplier list from its print question to the finished PDF and measures the page and
// title that come out. The fixture's ouvrir starts the printing, clicks through the question and
// hands back the preview once it is ready. The tests then press the format buttons and use
// attendreLargeur and hauteurTitre to read the rebuilt bytes. Documents are built in the
// background, so a switch has to be followed by a wait before its result is read.
const QDate kJour(2026, 3, 31);

FournisseurTransaction transaction(qint64 id, const QString& type, int montant) {
    FournisseurTransaction t;
    t.id = id;
    t.type = type;
    t.montant = Montant::unites(montant);
    t.fournisseurNom = QStringLiteral("SOBEBRA");
    t.createdAt = QDateTime(QDate(2026, 3, 15), QTime(10, 0));
    return t;
}

class ApercuFormat : public ::testing::Test {
protected:
    void SetUp() override {
        fenetre.resize(1280, 800);
        fenetre.show();
    }
    void TearDown() override {
        // Leftover questions and the preview are closed before the wait for running tasks, so the
        // window is not destroyed with either still open.
        for (auto* d : DialogueSuperpose::ouverts(&fenetre)) d->fermer(0);
        if (ApercuPdf* a = fenetre.findChild<ApercuPdf*>()) a->fermer();
        tache::attendreFin();
    }
    // Opens the preview of the list for a shop whose invoice format is `format`.
    ApercuPdf* ouvrir(const QString& format, bool choixFormat) {
        ConfigCave config;
        config.nom = QStringLiteral("Cave du Plateau");
        config.formatFacture = format;
        // The rows, like the shop's settings, are copied into the lambdas: the builder runs again
        // at each switch, long after this method's locals are gone.
        const QList<FournisseurTransaction> lignes{transaction(1, "dette", 125000), transaction(2, "versement", 50000)};
        // choixFormat and orientationApercu are set as opposites, so a preview carries either the
        // A4/A5 pair or the orientation button, which both tests check.
        impressionliste::imprimerListe(
            &fenetre, [config] { return config; },
            {.nomObjet = QStringLiteral("impressionVersements"),
             .texte = QStringLiteral("2 transaction(s)"),
             .prefixe = listesfournisseurs::kNomVersements,
             .du = kJour,
             .au = kJour,
             .titreApercu = QStringLiteral("Versements fournisseurs"),
             .choixFormat = choixFormat,
             .orientationApercu = !choixFormat},
            [lignes](const impressionliste::ContexteListe& c) {
                // The page comes from the context and not from the settings, which is what lets
                // one builder serve both sizes.
                return listesfournisseurs::versementsFournisseurs(lignes, c.config, c.format, {c.regulier, c.gras}, {},
                                                                  kJour);
            });
        DialogueSuperpose* choix = DialogueSuperpose::ouverts(&fenetre).value(0);
        EXPECT_TRUE(choix);
        // ASSERT_TRUE needs a function returning void, so a missing question is reported by EXPECT
        // and passed on as null; callers must test the pointer.
        if (!choix) return nullptr;
        choix->findChild<QPushButton*>(QStringLiteral("apercu"))->click();
        ApercuPdf* apercu = nullptr;
        EXPECT_TRUE(testsupport::attendre(
            [&] {
                apercu = fenetre.findChild<ApercuPdf*>();
                return apercu && apercu->estPret();
            },
            20000));
        return apercu;
    }
    // Waits for the build of the page `largeur` points wide, then reads it.
    static double attendreLargeur(ApercuPdf* a, double largeur) {
        // Being ready is not enough, since the former document may still be the one shown; its
        // width tells the two apart. A4 is 210 mm, 210 × 72 / 25.4 = 595.28 points, and A5 is 148
        // mm, 419.53 points.
        EXPECT_TRUE(testsupport::attendre(
            [&] { return a->estPret() && std::abs(a->taillePremierePage().width() - largeur) < 0.5; }, 20000))
            << a->taillePremierePage().width();
        return testpdf::LecturePdf(a->octets()).taillePage().width();
    }
    // The height of the title's box: the title's text size.
    static double hauteurTitre(const QByteArray& octets) {
        // Takes the first word equal to VERSEMENTS; without one the result is 0, which the
        // caller's ASSERT_GT turns into a failure.
        for (const testpdf::Mot& m : testpdf::LecturePdf(octets).mots())
            if (m.texte == u"VERSEMENTS") return m.boite.height();
        return 0;
    }
    QWidget fenetre;
};

TEST_F(ApercuFormat, LeChoixA4A5RefaitLeDocumentAvecLesTaillesDuFormat) {
    ApercuPdf* apercu = ouvrir(QStringLiteral("A5"), true);
    ASSERT_TRUE(apercu);
    auto* a4 = apercu->findChild<QToolButton*>(QStringLiteral("ApercuPdfVarianteA4"));
    auto* a5 = apercu->findChild<QToolButton*>(QStringLiteral("ApercuPdfVarianteA5"));
    ASSERT_TRUE(a4 && a5);
    EXPECT_FALSE(apercu->findChild<QToolButton*>(QStringLiteral("ApercuPdfOrientation")));
    // The shop's format first.
    EXPECT_TRUE(a5->isChecked());
    EXPECT_FALSE(a4->isChecked());
    EXPECT_NEAR(attendreLargeur(apercu, 419.53), 419.53, 0.5);
    // Kept as the reference for both later switches: A4 must exceed it by more than a point, and
    // the return to A5 must match it within 0.01.
    const double titreA5 = hauteurTitre(apercu->octets());
    ASSERT_GT(titreA5, 0);

    a4->click();
    EXPECT_NEAR(attendreLargeur(apercu, 595.28), 595.28, 0.5);
    EXPECT_TRUE(a4->isChecked());
    EXPECT_FALSE(a5->isChecked());
    EXPECT_EQ(apercu->variante(), 0);
    EXPECT_GT(hauteurTitre(apercu->octets()), titreA5 + 1) << "the A4 sizes are larger";
    if (testsupport::capturesDemandees())
        fenetre.grab().save(testsupport::dossierCaptures() + QStringLiteral("/apercu_liste_a4.png"));

    a5->click();
    EXPECT_NEAR(attendreLargeur(apercu, 419.53), 419.53, 0.5);
    EXPECT_NEAR(hauteurTitre(apercu->octets()), titreA5, 0.01);
    // Tapping the format shown builds nothing and keeps it chosen.
    a5->click();
    EXPECT_TRUE(a5->isChecked());
    // Read with no wait after the tap, so the preview has to be ready still, not ready again.
    EXPECT_TRUE(apercu->estPret());
}

TEST_F(ApercuFormat, SansChoixLApercuGardeLeFormatDeLaBoutique) {
    // With no format set in the shop's settings, the document comes out 595.28 points wide, that
    // is A4.
    ApercuPdf* apercu = ouvrir(QString(), false);
    ASSERT_TRUE(apercu);
    EXPECT_FALSE(apercu->findChild<QToolButton*>(QStringLiteral("ApercuPdfVarianteA4")));
    EXPECT_TRUE(apercu->findChild<QToolButton*>(QStringLiteral("ApercuPdfOrientation")));
    EXPECT_NEAR(attendreLargeur(apercu, 595.28), 595.28, 0.5);
}

}  // namespace
