// The three statistics screens against the test server on a fixed clock (Wednesday 18 March 2026):
// rendered in both themes at two window sizes; the presets, the custom range (cancelled and
// confirmed) and the bar while a load runs; a screen closed during its load; the revenue bars by
// week; the empty ranking; and the report printed through the listing flow and read back.

#include "core/utils/horloge.h"
#include "core/widgets/apercu_pdf.h"
#include "core/widgets/barre_message.h"
#include "core/widgets/dialogue_superpose.h"
#include "core/widgets/tache.h"
#include "pdf/outils/lecture_pdf.h"
#include "screens/statistiques/composants_stats.h"
#include "screens/statistiques/graphiques_stats.h"
#include "screens/statistiques/onglets_stats.h"
#include "screens/statistiques/statistiques_screens.h"
#include "services/commun/database_service.h"
#include "support/attente.h"
#include "support/attente_ecrans.h"
#include "support/db/base_de_test.h"
#include "support/rendu.h"

#include <QCalendarWidget>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Drives the statistics screens through their widgets while they read rows from the test database.
// The fixture fills the tables and opens one screen at a time in a shared window; tests then wait
// on that screen's count of finished loads before they read its figures. Loads run in the
// background, so a check before the wait sees the loading state and one after it sees the result.
// A test that deletes its screen must null the shared pointer, or the teardown deletes it again.
// Printed text is compared once narrow and non-breaking spaces have become plain ones.
QString sansFines(QString t) { return t.replace(QChar(0x202F), u' ').replace(QChar(0x00A0), u' '); }

class BaseStats : public testsupport::BaseDeDonneesTest {
protected:
    void SetUp() override {
        testsupport::BaseDeDonneesTest::SetUp();
        // A skip raised by the base setup does not end this method, so it returns before sending
        // any SQL.
        if (IsSkipped()) return;
        sql("UPDATE boutiques SET nom = 'Maquis Soleil', format_facture = 'A4'");
        // The ids are set by hand because vente() names its product by number.
        sql("INSERT INTO tarifs (id, nom, categorie, prix_achat) VALUES (1, 'Castel', 'Bière', 350), (2, 'Flag', "
            "'biere', 400), (3, 'Eau Lafi', 'Eau', 150), (4, 'Vin rouge', 'Vin', 2500), (5, 'Coca', 'Sucrerie', 300)");
        // The deposits of mois() are booked to client_id 1, so they count on the first client
        // inserted taking that number.
        sql("INSERT INTO clients (nom, solde) VALUES ('Awa', 12500), ('Binta', -3000)");
        fenetre.resize(1280, 800);
    }
    // The order matters: dialogs laid over the window close first, the screen goes next, running
    // background tasks are waited for, and the base fixture tears down last. Google Test calls
    // this after a skipped setup too; ecran is then null and deleting it does nothing.
    void TearDown() override {
        for (auto* d : DialogueSuperpose::ouverts(&fenetre)) d->fermer(0);
        delete ecran;
        tache::attendreFin();
        testsupport::BaseDeDonneesTest::TearDown();
    }
    // One sale of a day: a cashing folio with its payment and its order with one line.
    void vente(const QString& quand, int produit, const QString& qte, int montant, const QString& mode = "especes",
               int paye = -1) {
        // -1 means paid in full. A smaller payment makes the folio a credit one whatever the mode,
        // while the payment row keeps the mode: the sale of 7 March is 4000 on credit with 1000
        // paid in especes.
        if (paye < 0) paye = montant;
        sql("INSERT INTO folios (type_folio, statut, montant_total, montant_paye, mode_paiement, created_at) VALUES "
            "('encaissement', 'ferme', :m, :p, :mo, :q)",
            {{"m", montant},
             {"p", paye},
             {"mo", paye < montant ? SqlValeur("credit") : SqlValeur(mode)},
             {"q", quand}});
        // MAX(id) finds the row just inserted, as long as nothing else writes to folios between
        // the two statements.
        const qint64 enc = valeur("SELECT MAX(id) FROM folios").toLongLong();
        if (paye > 0)
            sql("INSERT INTO paiements (folio_id, montant, montant_paye, mode_reglement) VALUES (:f, :p, :p, :mo)",
                {{"f", enc}, {"p", paye}, {"mo", mode}});
        sql("INSERT INTO folios (type_folio, statut, montant_total, created_at) VALUES ('commande', 'ferme', :m, :q)",
            {{"m", montant}, {"q", quand}});
        // The order was inserted last, so the same lookup now gives its id. The product line hangs
        // on the order, the payment on the cashing folio.
        const qint64 f = valeur("SELECT MAX(id) FROM folios").toLongLong();
        sql("INSERT INTO folio_lignes (folio_id, boisson_id, quantite, prix_unitaire, montant) VALUES (:f, :b, :q, 0, "
            ":m)",
            {{"f", f}, {"b", produit}, {"q", qte}, {"m", montant}});
    }
    // 1 to 18 March: a sale a day or more, mobile and card payments, a credit sale, deposits, expenses;
    // and a smaller February for the trends.
    void mois() {
        // March gets 31 sales: 18 in the morning, 9 by mobile on even days, 3 by card on the 5th,
        // 10th and 15th, and the credit sale below. Morning amounts grow from 3250 on the 1st to
        // 7500 on the 18th, so a period shifted by a day gives another total.
        for (int j = 1; j <= 18; ++j) {
            const QString jour = QStringLiteral("2026-03-%1 ").arg(j, 2, 10, QLatin1Char('0'));
            vente(jour + "09:00:00", 1 + j % 3, "6", 3000 + 250 * j);
            if (j % 2 == 0) vente(jour + "12:00:00", 4, "1", 5000, "mobile");
            if (j % 5 == 0) vente(jour + "19:00:00", 5, "2.5", 1500, "carte");
        }
        vente("2026-03-07 20:00:00", 3, "10", 4000, "especes", 1000);
        sql("INSERT INTO versements_client (client_id, montant, mode_paiement, created_at) VALUES (1, 2500, 'especes', "
            "'2026-03-04 10:00:00'), (1, 1000, 'mobile_money', '2026-03-11 10:00:00')");
        sql("INSERT INTO depenses (date, type, montant, created_at) VALUES ('2026-03-05', 'caisse', 4500, "
            "'2026-03-05 18:00:00'), ('2026-03-09', 'comptable', 20000, '2026-03-09 08:00:00')");
        // Steps of three give 11, 14, 17, 20 and 23 February: five sales.
        for (int j = 11; j <= 24; j += 3) vente(QStringLiteral("2026-02-%1 09:00:00").arg(j), 1, "4", 2500);
    }
    // Keeps the new screen in ecran for charges() and the teardown. It holds one screen at a time,
    // so the former one must be deleted before this is called again.
    template <class E>
    E* ouvrir() {
        // The window is shown first because isVisible() is false for any child of a hidden window.
        fenetre.show();
        auto* e = new E(db(), horloge, &fenetre);
        e->resize(fenetre.size());
        e->show();
        ecran = e;
        return e;
    }
    // The count belongs to the current screen and adds up over its life: 1 is the load started by
    // opening it, 2 the one after the first click. False means the wait ran out.
    bool charges(int n) {
        return testsupport::attendre([&] { return ecran->chargementsTermines() >= n; }, 20000);
    }
    // Null when no dialog is open, which lets a test wait for one to appear.
    DialogueSuperpose* dialogue() {
        const auto d = DialogueSuperpose::ouverts(&fenetre);
        return d.isEmpty() ? nullptr : d.last();
    }

    QWidget fenetre;
    // The week of this Wednesday starts on the 16th, and the noon sale of the 18th falls after
    // this time.
    HorlogeFixe horloge{QDateTime(QDate(2026, 3, 18), QTime(10, 0))};
    // A child of the window, yet deleted by hand in the tests or the teardown; null means no
    // screen is open.
    EcranStatistiques* ecran = nullptr;
};

class RenduStats : public testsupport::RenduDe<BaseStats> {
protected:
    void SetUp() override {
        RenduDe::SetUp();
        if (IsSkipped()) return;
        // Replaces the size given by the base setup; ouvrir() then gives the screen the same one.
        fenetre.resize(GetParam().taille);
        mois();
    }
    void capturerEcran(const QString& nom) {
        testsupport::attendreRepos();
        capturer(fenetre, nom);
    }
};

TEST_P(RenduStats, LesTroisEcransDuMois) {
    auto* kpi = ouvrir<KpiScreen>();
    ASSERT_TRUE(charges(1));
    EXPECT_EQ(kpi->barre()->texte()->text(), "Période : 1 mars – 18 mars");
    EXPECT_TRUE(kpi->barre()->puces()[2]->isChecked());
    EXPECT_TRUE(kpi->boutonImprimer()->isVisible());
    EXPECT_EQ(kpi->onglet()->etat(), "contenu");
    // The two deposits of March are not counted as sales.
    EXPECT_EQ(kpi->kpis()->nbVentes, 18 + 9 + 3 + 1);
    ASSERT_NE(kpi->onglet()->courbe(), nullptr);
    EXPECT_EQ(kpi->onglet()->courbe()->points().size(), 18);
    // The title's pictogram is drawn as a picture: a character would take the sheet's text font.
    auto* icone = kpi->findChild<QLabel*>(QStringLiteral("iconeTitreStats"));
    ASSERT_TRUE(icone);
    EXPECT_TRUE(icone->text().isEmpty());
    EXPECT_FALSE(icone->pixmap().isNull());
    capturerEcran(QStringLiteral("kpi"));
    // Further down: the modes, the curve, the recap and the glossary opened.
    kpi->onglet()->glossaire()->basculer();
    auto* defil = kpi->onglet()->findChild<QScrollArea*>();
    defil->verticalScrollBar()->setValue(defil->verticalScrollBar()->maximum());
    capturerEcran(QStringLiteral("kpi_bas"));
    delete ecran;
    // Nulled at once, so that a test stopping before the next ouvrir() does not leave the teardown
    // a deleted screen.
    ecran = nullptr;

    auto* rev = ouvrir<RevenusScreen>();
    ASSERT_TRUE(charges(1));
    ASSERT_NE(rev->onglet()->barres(), nullptr);
    EXPECT_FALSE(rev->onglet()->barres()->barres().hebdo);
    // 18 days stay under the thirty-row limit, so each day has its own bar.
    EXPECT_EQ(rev->onglet()->barres()->barres().barres.size(), 18);
    capturerEcran(QStringLiteral("revenus"));
    delete ecran;
    ecran = nullptr;

    auto* top = ouvrir<TopProduitsScreen>();
    ASSERT_TRUE(charges(1));
    // March sells all five products: 1 to 3 in the mornings, 4 on even days and 5 by card.
    EXPECT_EQ(top->produits().size(), 5);
    EXPECT_EQ(top->onglet()->etat(), "contenu");
    capturerEcran(QStringLiteral("top"));
}
INSTANTIATE_TEST_SUITE_P(Stats, RenduStats, ::testing::ValuesIn(testsupport::casRendu()), testsupport::nomCasRendu);

TEST_F(BaseStats, LesPresetsRechargentEtLaBarreSuitLeChargement) {
    mois();
    auto* kpi = ouvrir<KpiScreen>();
    // While the first load runs: the ring instead of the custom-range button, no print button yet.
    EXPECT_TRUE(kpi->chargement());
    EXPECT_FALSE(kpi->barre()->boutonPersonnalise()->isVisible());
    EXPECT_FALSE(kpi->boutonImprimer()->isVisible());
    ASSERT_TRUE(charges(1));
    EXPECT_FALSE(kpi->chargement());
    EXPECT_TRUE(kpi->barre()->boutonPersonnalise()->isVisible());
    // A copy, because later loads replace the screen's figures and the year is compared with the
    // month at the end.
    const StatKpis mois = *kpi->kpis();

    kpi->barre()->puces()[0]->click();  // "Auj."
    EXPECT_EQ(kpi->preset(), PresetPeriode::today);
    EXPECT_TRUE(kpi->chargement());
    EXPECT_TRUE(kpi->boutonImprimer()->isVisible());  // stays during later loads
    ASSERT_TRUE(charges(2));
    EXPECT_EQ(kpi->barre()->texte()->text(), "Période : 18 mars");
    // The sales of 09:00 and 12:00. The second is later than the clock's 10:00, so the period
    // takes in the whole day.
    EXPECT_EQ(kpi->kpis()->nbVentes, 2);
    EXPECT_EQ(kpi->jours().size(), 1);
    EXPECT_EQ(kpi->onglet()->courbe(), nullptr);  // one day: no curve

    kpi->barre()->puces()[1]->click();  // "Semaine": Monday 16 to Wednesday 18
    ASSERT_TRUE(charges(3));
    EXPECT_EQ(kpi->debut(), QDate(2026, 3, 16));
    // The previous period is the three days just before, 13 to 15 March: 6250, then 6500 and 5000,
    // then 6750 and 1500, which make 26000.
    EXPECT_EQ(kpi->kpis()->caTtcPrecedent.arrondiUnites(),
              (3000 + 250 * 13) + (3000 + 250 * 14) + 5000 + (3000 + 250 * 15) + 1500);
    kpi->barre()->puces()[3]->click();  // "Cette année"
    ASSERT_TRUE(charges(4));
    EXPECT_EQ(kpi->debut(), QDate(2026, 1, 1));
    // 31 sales in March and 5 in February make 36; January is empty in this test.
    EXPECT_EQ(kpi->kpis()->nbVentes, mois.nbVentes + 5);
}

TEST_F(BaseStats, LaPeriodePersonnaliseeAnnuleeOuChoisie) {
    mois();
    auto* kpi = ouvrir<KpiScreen>();
    ASSERT_TRUE(charges(1));
    kpi->barre()->boutonPersonnalise()->click();
    ASSERT_NE(dialogue(), nullptr);
    auto* du = dialogue()->findChild<QCalendarWidget*>(QStringLiteral("calendrierDu"));
    ASSERT_NE(du, nullptr);
    EXPECT_EQ(du->minimumDate(), QDate(2020, 1, 1));
    // The last day offered is the clock's today, not the machine's.
    EXPECT_EQ(du->maximumDate(), QDate(2026, 3, 18));
    // Cancelled: nothing changes, nothing reloads.
    for (auto* b : dialogue()->findChildren<QPushButton*>())
        if (b->text() == u"Annuler") b->click();
    testsupport::attendreRepos();
    EXPECT_EQ(kpi->preset(), PresetPeriode::month);
    // A reload after the cancel would have raised this count to 2.
    EXPECT_EQ(kpi->chargementsTermines(), 1);
    EXPECT_FALSE(kpi->barre()->pucePersonnalisee()->isVisible());

    kpi->barre()->boutonPersonnalise()->click();
    ASSERT_NE(dialogue(), nullptr);
    // The range runs over the end of February, so it has to draw on both months.
    dialogue()->findChild<QCalendarWidget*>(QStringLiteral("calendrierDu"))->setSelectedDate(QDate(2026, 2, 20));
    dialogue()->findChild<QCalendarWidget*>(QStringLiteral("calendrierAu"))->setSelectedDate(QDate(2026, 3, 2));
    dialogue()->findChild<QPushButton*>(QStringLiteral("validerPeriodeStats"))->click();
    ASSERT_TRUE(charges(2));
    EXPECT_EQ(kpi->preset(), PresetPeriode::custom);
    EXPECT_TRUE(kpi->barre()->pucePersonnalisee()->isVisible());
    EXPECT_EQ(kpi->barre()->pucePersonnalisee()->text(), "20 févr. – 2 mars");
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(kpi->barre()->puces()[i]->isChecked());
    // 2 March is an even day with two sales; 1 March has one.
    EXPECT_EQ(kpi->kpis()->nbVentes, 2 + 2 + 1);  // 20 and 23 February, 1 and 2 March
}

// The screen is deleted as soon as it opens, before anything waits for its load. The background
// task must still come to an end without it, which the final wait checks.
TEST_F(BaseStats, UnEcranFermePendantSonChargementNeGardeRien) {
    mois();
    ouvrir<KpiScreen>();
    delete ecran;
    ecran = nullptr;
    EXPECT_TRUE(tache::attendreFin());
}

TEST_F(BaseStats, AuDelaDeTrenteLignesLesBarresSontHebdomadaires) {
    mois();
    // With 5 days in February and 18 in March, these make 51 days of sales. Without them the year
    // would have 23 and keep daily bars.
    for (int j = 1; j <= 28; ++j)
        vente(QStringLiteral("2026-01-%1 11:00:00").arg(j, 2, 10, QLatin1Char('0')), 1, "1", 500);
    auto* rev = ouvrir<RevenusScreen>();
    ASSERT_TRUE(charges(1));
    rev->barre()->puces()[3]->click();
    ASSERT_TRUE(charges(2));
    const BarresCaChart* b = rev->onglet()->barres();
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->barres().hebdo);
    EXPECT_EQ(b->barres().etiquettes.first(), "S0");
    // Weeks count in sevens from 1 January: 11 February is 41 days on, so week 5, and 18 March is
    // 76 days on, so week 10. Week 4, from 29 January to 4 February, has no sale and gets no bar.
    EXPECT_EQ(b->barres().barres.size(), 10);  // weeks 0-3, 5-7, 8-10
    EXPECT_EQ(b->barres().largeur, 20);
    const int n = int(b->barres().barres.size());
    EXPECT_EQ(b->opacite(n - 1), 1.0);
    EXPECT_EQ(b->opacite(0), 0.45);
}

TEST_F(BaseStats, UnePeriodeSansVenteNeClassePersonne) {
    // mois() is not called, so the products exist but nothing was sold.
    auto* top = ouvrir<TopProduitsScreen>();
    ASSERT_TRUE(charges(1));
    EXPECT_EQ(top->onglet()->etat(), "vide");
    auto* t = top->onglet()->findChild<QLabel*>(QStringLiteral("texteVideStats"));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->text(), "Aucune vente sur cette période");
}

// A figure that cannot be read is missing on its screen, with the bar's sentence, never zero; the
// figures read beside it stay, and a load after the server answers again shows them all.
TEST_F(BaseStats, UneLectureQuiEchoueNeMontrePasZero) {
    mois();
    const QString phrase = "Lecture impossible des statistiques de la période.";
    // Renames a table away so that reading it fails, and returns a guard that renames it back. The
    // guard must be kept in a variable, or the table would return at once. A failed ASSERT leaves
    // the scope too, so the table also comes back then.
    auto cacher = [this](const char* table) {
        sql(QStringLiteral("RENAME TABLE %1 TO %1_cache").arg(QLatin1String(table)));
        return qScopeGuard(
            [this, t = QString::fromLatin1(table)] { sql(QStringLiteral("RENAME TABLE %1_cache TO %1").arg(t)); });
    };
    // An empty string when no bar is shown, so a missing message fails the comparison instead of
    // dereferencing null.
    auto barre = [this] {
        BarreMessage* b = BarreMessage::courante(&fenetre);
        return b ? b->texte() : QString();
    };
    {
        const auto remettre = cacher("salaires_paiements");  // the key figures and the days
        auto* kpi = ouvrir<KpiScreen>();
        ASSERT_TRUE(charges(1));
        EXPECT_FALSE(kpi->kpis().has_value());
        EXPECT_EQ(kpi->onglet()->etat(), "vide");
        EXPECT_FALSE(kpi->boutonImprimer()->isVisible());  // no report of zeros
        EXPECT_TRUE(kpi->jours().isEmpty());
        // The payment modes do not depend on the hidden table, so they are still read.
        EXPECT_FALSE(kpi->modes().isEmpty());
        EXPECT_EQ(barre(), phrase);
        testsupport::attendreRepos();
        testsupport::capturer(fenetre, QStringLiteral("kpi_lecture_impossible"));
    }
    // The old message is removed so that the null check after the next load proves that no new one
    // came.
    delete BarreMessage::courante(&fenetre);
    static_cast<KpiScreen*>(ecran)->barre()->puces()[1]->click();  // the table back: this week is read
    ASSERT_TRUE(charges(2));
    EXPECT_TRUE(static_cast<KpiScreen*>(ecran)->kpis().has_value());
    EXPECT_TRUE(static_cast<KpiScreen*>(ecran)->boutonImprimer()->isVisible());
    EXPECT_EQ(BarreMessage::courante(&fenetre), nullptr);
    delete ecran;
    ecran = nullptr;

    {
        // The days of this screen need the same table, while its modes can do without it.
        const auto remettre = cacher("salaires_paiements");
        auto* rev = ouvrir<RevenusScreen>();
        ASSERT_TRUE(charges(1));
        EXPECT_TRUE(rev->jours().isEmpty());
        EXPECT_FALSE(rev->modes().isEmpty());
        EXPECT_EQ(barre(), phrase);
    }
    delete BarreMessage::courante(&fenetre);
    delete ecran;
    ecran = nullptr;

    {
        // The products are read from the order lines, so this is the table to hide here.
        const auto remettre = cacher("folio_lignes");
        auto* top = ouvrir<TopProduitsScreen>();
        ASSERT_TRUE(charges(1));
        EXPECT_TRUE(top->produits().isEmpty());
        EXPECT_EQ(barre(), phrase);
    }
}

// The top products read again with the table gone keep the products shown, and say so in their place
// without the server's words; « Réessayer » reads them again.
TEST_F(BaseStats, LeTopRelanceGardeSesProduitsEtLeDit) {
    mois();
    auto* top = ouvrir<TopProduitsScreen>();
    ASSERT_TRUE(charges(1));
    const qsizetype lus = top->produits().size();
    ASSERT_GT(lus, 0);
    // Several labels may bear this name, so the first one visible within the screen is taken; an
    // empty string means no failure is shown.
    auto phrase = [top] {
        for (auto* l : top->findChildren<QLabel*>(QStringLiteral("texteEchecLecture")))
            if (l->isVisibleTo(top)) return l->text();
        return QString();
    };
    EXPECT_TRUE(phrase().isEmpty());
    sql("RENAME TABLE folio_lignes TO folio_lignes_cache");
    auto remettre = qScopeGuard([this] { sql("RENAME TABLE folio_lignes_cache TO folio_lignes"); });
    top->_load();
    ASSERT_TRUE(charges(2));
    EXPECT_EQ(phrase(), QStringLiteral("Impossible de lire les produits : la base de données a refusé la lecture"));
    EXPECT_EQ(top->produits().size(), lus);
    EXPECT_EQ(top->onglet()->etat(), "contenu");
    // The table must be back before the retry, so it is renamed by hand. The guard is released
    // first, or at the end of the test it would rename a table that is no longer there.
    remettre.dismiss();
    sql("RENAME TABLE folio_lignes_cache TO folio_lignes");
    for (auto* b : top->findChildren<QPushButton*>(QStringLiteral("reessayerLecture")))
        if (b->isVisibleTo(top)) b->click();
    ASSERT_TRUE(charges(3));
    EXPECT_TRUE(phrase().isEmpty());
    EXPECT_EQ(top->produits().size(), lus);
}

TEST_F(BaseStats, LeRapportPasseParLImpressionEtSeRelit) {
    mois();
    auto* kpi = ouvrir<KpiScreen>();
    ASSERT_TRUE(charges(1));
    kpi->_imprimer();
    ASSERT_TRUE(testsupport::attendre([&] { return dialogue() != nullptr; }, 20000));
    EXPECT_EQ(sansFines(dialogue()->findChild<QLabel*>(QStringLiteral("texteChoix"))->text()),
              QString::fromUtf8("Rapport du 1 mars 2026 → 18 mars 2026\n18 jour(s) · 31 vente(s)"));
    dialogue()->findChild<QPushButton*>(QStringLiteral("apercu"))->click();
    // Set inside the wait, which may run several times before the preview exists and is ready;
    // past the assertion it is not null.
    ApercuPdf* apercu = nullptr;
    ASSERT_TRUE(testsupport::attendre(
        [&] {
            apercu = fenetre.findChild<ApercuPdf*>();
            return apercu && apercu->estPret();
        },
        30000));
    const testpdf::LecturePdf pdf(apercu->octets());
    // A4 in points, from the format_facture written in SetUp().
    EXPECT_EQ(pdf.taillePage(), QSizeF(595.28, 841.89));
    const QString t = sansFines(pdf.texte());
    EXPECT_TRUE(t.contains("MAQUIS SOLEIL"));
    EXPECT_TRUE(t.contains("Du 01/03/2026 au 18/03/2026"));
    EXPECT_TRUE(t.contains("RÉPARTITION PAR MODE DE PAIEMENT"));
    EXPECT_TRUE(t.contains("TOP PRODUITS"));
    EXPECT_TRUE(t.contains("ÉVOLUTION JOURNALIÈRE DE LA CAISSE"));
    EXPECT_TRUE(t.contains(QRegularExpression("18 jour\\(s\\)\\s+•\\s+31 vente\\(s\\)")));
    // The page count fills both numbers, so this matches the last page's footer, such as "Page
    // 2/2". The print date is the clock's.
    EXPECT_TRUE(
        t.contains(QRegularExpression(QStringLiteral("Imprimé le 18/03/2026\\s+•\\s+Page %1/%1").arg(pdf.pages()))));
    pdf.image(1, 60).save(testsupport::dossierCaptures() + QStringLiteral("/rapport_stats_p1.png"));
}

}  // namespace
