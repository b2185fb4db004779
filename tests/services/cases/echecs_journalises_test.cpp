// A service call the database fails still answers its caller as before, and leaves its line in the log:
// no failure goes unseen in the diagnostics.

#include "platform/journal.h"
#include "services/clients/clients_service.h"
#include "stock_fixture.h"

#include <QScopeGuard>

#include <functional>
#include <string>

namespace echecsjournalises {

struct CasEchec {
    const char* nom;
    const char* table;  // hidden for the call, so the server refuses the statement
    std::function<bool(StockService&, DatabaseService&, const SessionUtilisateur&)>
        appel;  // true: the caller got the failure value
    const char* ligne;
};

class EchecJournalise : public stocktest::StockTest, public ::testing::WithParamInterface<CasEchec> {};

TEST_P(EchecJournalise, EcritSaLigneEtRendLaValeurDEchec) {
    const CasEchec& c = GetParam();
    const QString table = QString::fromLatin1(c.table);
    sql(QStringLiteral("RENAME TABLE %1 TO %1_de_cote").arg(table));
    const auto remettre = qScopeGuard([&] { sql(QStringLiteral("RENAME TABLE %1_de_cote TO %1").arg(table)); });

    journal::Capture capture;
    EXPECT_TRUE(c.appel(service, db(), gestionnaire_));
    EXPECT_TRUE(capture.contient(QString::fromLatin1(c.ligne))) << capture.lignes().join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Services, EchecJournalise,
                         ::testing::Values(CasEchec{"clients", "clients",
                                                    [](StockService&, DatabaseService& db,
                                                       const SessionUtilisateur& s) {
                                                        ClientsService clients(db, s);
                                                        return clients.getClients().isEmpty();
                                                    },
                                                    "ClientsService.getClients error: "},
                                           CasEchec{"categories", "categories",
                                                    [](StockService& s, DatabaseService&, const SessionUtilisateur&) {
                                                        return s.getCategories().isEmpty();
                                                    },
                                                    "StockService.getCategories error: "},
                                           CasEchec{"catalogue", "tarifs",
                                                    [](StockService& s, DatabaseService&, const SessionUtilisateur&) {
                                                        return !s.getData().has_value();
                                                    },
                                                    "StockService.getData error: "},
                                           CasEchec{"suppression", "tarifs",
                                                    [](StockService& s, DatabaseService&, const SessionUtilisateur&) {
                                                        try {
                                                            s.supprimerProduit(1);
                                                            return false;
                                                        } catch (const DbErreur&) {
                                                            return true;
                                                        }
                                                    },
                                                    "StockService.supprimerProduit error: "}),
                         [](const ::testing::TestParamInfo<CasEchec>& i) { return std::string(i.param.nom); });

}  // namespace echecsjournalises
