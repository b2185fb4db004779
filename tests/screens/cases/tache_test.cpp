// A work started off the screen that throws: an exception of ours reaches the screen as its text, and
// one that is not ours reaches it as "Erreur inattendue" with its trace left in the log; the failure
// arrives whole (its kind, title, sentence, the server's number), the server's words only in the log;
// a continuation that throws leaves the program running and the pool's count right; a work of several
// calls keeps the outcome of each; a work taken from the pool's queue reads what its screen made, and its
// continuation what the work made.

#include "core/widgets/barre_message.h"
#include "core/widgets/tache.h"
#include "platform/db_types.h"
#include "platform/erreurs.h"
#include "platform/executeur.h"
#include "platform/journal.h"
#include "services/caisse/caisse_service.h"
#include "services/commun/droits_session.h"
#include "support/attente.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QStringList>
#include <QThread>
#include <QWidget>

#include <atomic>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

namespace {

struct CasEchecTache {
    const char* nom;
    std::function<void()> travail;
    const char* erreur;  // what the screen gets
    bool journalise;     // "tache.lancer error: …" in the log
};
void PrintTo(const CasEchecTache& c, std::ostream* os) { *os << c.nom; }

class EchecTache : public ::testing::TestWithParam<CasEchecTache> {};

TEST_P(EchecTache, LEcranRecoitLeTexteEtLeJournalGardeLInconnu) {
    const CasEchecTache& c = GetParam();
    journal::Capture capture;
    std::optional<QString> recu;
    tache::lancer(nullptr, c.travail, [&](tache::Issue<std::monostate> r) { recu = r.erreur; });
    ASSERT_TRUE(testsupport::attendre([&] { return recu.has_value(); }));
    EXPECT_EQ(*recu, QString::fromUtf8(c.erreur));
    EXPECT_EQ(capture.contient(QStringLiteral("tache.lancer error: exception inconnue")), c.journalise)
        << capture.lignes().join(u'\n').toStdString();
}

// A worker that makes several calls in a row keeps each one's outcome as a lone work would hand it: the
// failure with the same text and the same log line, and the calls after it still made.
TEST_P(EchecTache, ChaqueAppelDUnTravailGardeSonIssue) {
    const CasEchecTache& c = GetParam();
    journal::Capture capture;
    std::optional<std::pair<tache::Issue<std::monostate>, tache::Issue<int>>> recu;
    tache::lancer(
        nullptr,
        [&c] {
            return std::pair{tache::executer(c.travail), tache::executer([] { return 7; })};
        },
        [&](auto r) {
            if (r.ok()) recu = std::move(*r);
        });
    ASSERT_TRUE(testsupport::attendre([&] { return recu.has_value(); }));
    EXPECT_FALSE(recu->first.ok());
    EXPECT_EQ(recu->first.erreur, QString::fromUtf8(c.erreur));
    EXPECT_EQ(recu->first.refus, !c.journalise);
    ASSERT_TRUE(recu->second.ok());
    EXPECT_EQ(*recu->second, 7);
    EXPECT_EQ(capture.contient(QStringLiteral("tache.lancer error: exception inconnue")), c.journalise)
        << capture.lignes().join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cas, EchecTache,
                         ::testing::Values(CasEchecTache{"Inconnue", [] { throw 42; }, "Erreur inattendue", true},
                                           CasEchecTache{"Metier",
                                                         [] { throw ErreurMetier(QStringLiteral("Caisse fermée")); },
                                                         "Caisse fermée", false}),
                         [](const auto& i) { return std::string(i.param.nom); });

struct CasGenre {
    const char* nom;
    std::function<void()> travail;
    GenreEchec genre;
    const char* titre;
    const char* texte;  // what texteEchec(r, "Phrase de l'écran", "la vente n'est pas enregistrée") says
    unsigned code;
    bool journalise;  // the whole text is in the log
};
void PrintTo(const CasGenre& c, std::ostream* os) { *os << c.nom; }

class GenreDEchec : public ::testing::TestWithParam<CasGenre> {};

TEST_P(GenreDEchec, LaFrontiereLitLeGenreUneFois) {
    const CasGenre& c = GetParam();
    journal::Capture capture;
    std::optional<tache::Issue<std::monostate>> recu;
    tache::lancer(nullptr, c.travail, [&](tache::Issue<std::monostate> r) { recu = std::move(r); });
    ASSERT_TRUE(testsupport::attendre([&] { return recu.has_value(); }));
    ASSERT_FALSE(recu->ok());
    EXPECT_EQ(recu->echec.genre, c.genre);
    EXPECT_EQ(tache::titreEchec(*recu), QString::fromUtf8(c.titre));
    EXPECT_EQ(
        tache::texteEchec(*recu, QStringLiteral("Phrase de l'écran"), QStringLiteral("la vente n'est pas enregistrée")),
        QString::fromUtf8(c.texte));
    EXPECT_EQ(recu->echec.code, c.code);
    EXPECT_EQ(recu->refus, recu->echec.estRefus());
    EXPECT_EQ(capture.contient(QStringLiteral("tache.lancer error: ")), c.journalise)
        << capture.lignes().join(u'\n').toStdString();
    if (c.journalise) {
        EXPECT_TRUE(capture.contient(recu->echec.journal));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cas, GenreDEchec,
    ::testing::Values(
        CasGenre{
            "Droit",
            [] { throw DroitRefuseException(QStringLiteral("Vous n'avez pas le droit de faire une sauvegarde.")); },
            GenreEchec::refus, "Erreur", "Vous n'avez pas le droit de faire une sauvegarde.", 0, false},
        CasGenre{"CaisseVerrouillee",
                 [] { throw CaisseVerrouilleeException(QStringLiteral("Cette caisse est en cours de clôture.")); },
                 GenreEchec::caisseVerrouillee, "Caisse verrouillée", "Cette caisse est en cours de clôture.", 0,
                 false},
        CasGenre{"LienFerme",
                 [] {
                     throw DbErreur(DbErreur::Genre::lienFerme,
                                    QStringLiteral("MySQL 2006 (HY000): Server has gone away"), 2006);
                 },
                 GenreEchec::injoignable, "Erreur", "Serveur injoignable : la vente n'est pas enregistrée.", 2006,
                 true},
        CasGenre{"TableAbsente",
                 [] {
                     throw DbErreur(DbErreur::Genre::refusee,
                                    QStringLiteral("MySQL 1146 (42S02): Table 'tolvane.x' doesn't exist"),
                                    DbErreur::kTableAbsente, QStringLiteral("42S02"));
                 },
                 GenreEchec::baseDeDonnees, "Erreur", "Phrase de l'écran", 1146, true},
        CasGenre{"PasDesNotres", [] { throw std::runtime_error("bad"); }, GenreEchec::inattendue, "Erreur",
                 "Phrase de l'écran", 0, true}),
    [](const auto& i) { return std::string(i.param.nom); });

// The screen tells its service's own refusal by its type, never by its text.
TEST(GenreDEchec, LeTypeDeLExceptionResteLisible) {
    std::optional<tache::Issue<int>> recu;
    tache::lancer(
        nullptr, []() -> int { throw CaisseVerrouilleeException(QStringLiteral("Caisse verrouillée.")); },
        [&](tache::Issue<int> r) { recu = std::move(r); });
    ASSERT_TRUE(testsupport::attendre([&] { return recu.has_value(); }));
    EXPECT_TRUE(recu->echec.est<CaisseVerrouilleeException>());
    EXPECT_TRUE(recu->echec.est<ErreurMetier>());
    EXPECT_FALSE(recu->echec.est<DroitRefuseException>());
    EXPECT_FALSE(recu->echec.est<DbErreur>());
}

// A continuation that throws (a service called on the UI thread, a refusal it did not expect) is kept at
// the boundary: logged, shown in the red bar over the screen, and the pool's count falls back, so waiting
// for the pool ends at once instead of running out its time.
TEST(SuiteQuiLance, LeProgrammeContinueEtLAttenteSeTermine) {
    journal::Capture capture;
    QWidget ecran;
    ecran.resize(400, 300);
    ecran.show();
    bool livre = false;
    tache::lancer(
        &ecran, [] {},
        [&](tache::Issue<std::monostate>) {
            livre = true;
            throw DroitRefuseException(QStringLiteral("Vous n'avez pas le droit de régler la sauvegarde en ligne."));
        });
    EXPECT_TRUE(tache::attendreFin(3000));
    EXPECT_TRUE(livre);
    EXPECT_EQ(tache::enCours(), 0);
    EXPECT_TRUE(capture.contient(
        QStringLiteral("tache.suite error: Vous n'avez pas le droit de régler la sauvegarde en ligne.")));
    auto* barre = BarreMessage::courante(ecran.window());
    ASSERT_TRUE(barre);
    EXPECT_EQ(barre->texte(), QStringLiteral("Vous n'avez pas le droit de régler la sauvegarde en ligne."));
    EXPECT_EQ(barre->genre(), BarreMessage::Genre::erreur);
}

// Every thread of the pool busy: the work waits in the pool's queue and is taken by a thread that has just
// ended another. It reads what the screen made before starting it, and its continuation what it made;
// under the thread checker (TOLVANE_SANITIZER=thread) a hand-over the checker cannot see is a report.
TEST(RemiseTache, LeTravailEtSaSuiteLisentCeQueLAutreFilAEcrit) {
    const int fils = tache::pool().maxThreadCount();
    // Relaxed on purpose: the busy threads must not order the hand-over themselves.
    std::atomic<int> occupes{0};
    std::atomic<bool> liberes{false};
    for (int i = 0; i < fils; ++i)
        executeur::lancer("test.occuper", [&] {
            occupes.fetch_add(1, std::memory_order_relaxed);
            while (!liberes.load(std::memory_order_relaxed)) QThread::yieldCurrentThread();
        });
    ASSERT_TRUE(testsupport::attendre([&] { return occupes.load(std::memory_order_relaxed) == fils; }));
    const QStringList commande{QStringLiteral("Castel 65 cl"), QStringLiteral("Flag 65 cl")};
    std::optional<QStringList> recu;
    tache::lancer(
        nullptr,
        [commande] {
            QStringList lignes = commande;
            lignes << QStringLiteral("33 Export 50 cl");
            return lignes;
        },
        [&](tache::Issue<QStringList> r) { recu = r.ok() ? *r : QStringList{}; });
    liberes.store(true, std::memory_order_relaxed);
    ASSERT_TRUE(tache::attendreFin(5000));
    ASSERT_TRUE(recu.has_value());
    EXPECT_EQ(*recu, (QStringList{QStringLiteral("Castel 65 cl"), QStringLiteral("Flag 65 cl"),
                                  QStringLiteral("33 Export 50 cl")}));
}

}  // namespace
