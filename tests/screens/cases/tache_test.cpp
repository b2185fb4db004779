// A work started off the screen that throws: an exception of ours reaches the screen as its text, and
// one that is not ours reaches it as "Erreur inattendue" with its trace left in the log.

#include "core/widgets/tache.h"
#include "platform/erreurs.h"
#include "platform/journal.h"
#include "support/attente.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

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

INSTANTIATE_TEST_SUITE_P(Cas, EchecTache,
                         ::testing::Values(CasEchecTache{"Inconnue", [] { throw 42; }, "Erreur inattendue", true},
                                           CasEchecTache{"Metier",
                                                         [] { throw ErreurMetier(QStringLiteral("Caisse fermée")); },
                                                         "Caisse fermée", false}),
                         [](const auto& i) { return std::string(i.param.nom); });

}  // namespace
