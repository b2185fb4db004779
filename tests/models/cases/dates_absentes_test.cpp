// A row whose date is missing or unreadable is read as a missing date, which the lists show as nothing:
// never as the moment the row happened to be read.

#include "core/utils/formatters.h"
#include "models/avoir.h"
#include "models/avoir_boisson.h"
#include "models/client.h"
#include "models/correction_stock.h"
#include "models/file_impression.h"
#include "models/lecture_ligne.h"
#include "models/mouvement_client.h"
#include "models/personnel.h"
#include "models/vente_attente.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace dates_absentes_test {

using Colonnes = QList<std::pair<QString, std::optional<QString>>>;

// One reader of one date column. Whatever record the row becomes, lire brings the date back as a
// QDateTime, so a single test body can judge them.
struct CasDate {
    const char* nom;
    const char* colonne;
    std::function<QDateTime(const DbLigne&)> lire;
};
// googletest finds this by argument lookup and prints the case's name instead of the raw bytes of
// the struct.
void PrintTo(const CasDate& c, std::ostream* os) { *os << c.nom; }

// An invalid QDate gives an invalid QDateTime here, so a date-only field goes through the same
// isValid check as the others.
QDateTime jour(const QDate& d) { return d.startOfDay(); }

// The nom values become test names, so they must stay unique and hold letters, digits and
// underscores. Readers going through depuisLigne return something that is dereferenced at once, so
// the base row must carry the keys they need.
const CasDate kCas[] = {
    {"avoir", "created_at", [](const DbLigne& l) { return Avoir::fromJson(l).createdAt; }},
    {"consignation", "created_at", [](const DbLigne& l) { return AvoirBoissonConsignation::fromJson(l).createdAt; }},
    {"versement_client", "created_at", [](const DbLigne& l) { return VersementClient::fromJson(l).createdAt; }},
    {"folio_client", "created_at", [](const DbLigne& l) { return FolioResume::fromJson(l).createdAt; }},
    {"correction_stock", "created_at", [](const DbLigne& l) { return CorrectionStock::fromJson(l).created_at; }},
    {"file_impression", "created_at", [](const DbLigne& l) { return FileImpressionJob::fromJson(l).createdAt; }},
    {"mouvement_folio", "created_at", [](const DbLigne& l) { return MouvementClient::depuisFolio(l).createdAt; }},
    {"mouvement_versement", "created_at",
     [](const DbLigne& l) { return MouvementClient::depuisVersement(l).createdAt; }},
    {"mouvement_retour", "created_at", [](const DbLigne& l) { return MouvementClient::depuisRetour(l).createdAt; }},
    {"commande_serveur", "created_at", [](const DbLigne& l) { return CommandeServeur::fromJson(l).createdAt; }},
    {"vente_a_encaisser", "created_at", [](const DbLigne& l) { return VenteAEncaisser::fromJson(l).createdAt; }},
    {"avance_date", "date_avance", [](const DbLigne& l) { return AvanceSalaire::depuisLigne(l)->dateAvance; }},
    {"avance_creation", "created_at", [](const DbLigne& l) { return AvanceSalaire::depuisLigne(l)->createdAt; }},
    {"remboursement", "date_remboursement",
     [](const DbLigne& l) { return RemboursementAvance::depuisLigne(l)->dateRemboursement; }},
    {"sanction", "date_sanction", [](const DbLigne& l) { return Sanction::depuisLigne(l)->dateSanction; }},
    {"paiement_salaire", "date_paiement",
     [](const DbLigne& l) { return jour(SalairePaiement::depuisLigne(l)->date_paiement); }},
};

class DateAbsente : public ::testing::TestWithParam<CasDate> {};

TEST_P(DateAbsente, ResteAbsenteEtSAfficheVide) {
    const CasDate& c = GetParam();
    // The same keys serve every record type; the date column is then the sole difference between
    // the rows of a case.
    const Colonnes base{{"id", "7"}, {"employe_id", "3"}, {"consignation_id", "2"}, {"montant", "1000"}};
    // Two ways to have no date: SQL NULL, then text that does not parse. Both must end as an
    // invalid date and an empty display.
    for (const std::optional<QString>& stocke :
         {std::optional<QString>(), std::optional<QString>(QStringLiteral("pas une date"))}) {
        Colonnes colonnes = base;
        colonnes.append({QString::fromLatin1(c.colonne), stocke});
        const QDateTime lue = c.lire(DbLigne::depuis(colonnes));
        EXPECT_FALSE(lue.isValid()) << (stocke ? "illisible" : "NULL");
        EXPECT_EQ(Formatters::dateHeure(lue), QString());
        EXPECT_EQ(Formatters::date(lue.date()), QString());
    }
    // The stored date itself still reads.
    Colonnes colonnes = base;
    // Without this counter-check, a reader that returned an invalid date for every input would
    // pass the loop above.
    colonnes.append({QString::fromLatin1(c.colonne), QStringLiteral("2025-03-14 10:05:00")});
    EXPECT_EQ(c.lire(DbLigne::depuis(colonnes)).date(), QDate(2025, 3, 14));
}

INSTANTIATE_TEST_SUITE_P(Modeles, DateAbsente, ::testing::ValuesIn(kCas),
                         [](const ::testing::TestParamInfo<CasDate>& i) { return std::string(i.param.nom); });

// The records and the services read a row's date the same way, by its first key present.
TEST(LectureDate, LitCommeLaLigne) {
    for (const char* t : {"2025-03-14 10:05:00", "2025-03-14 10:05:00.250", "2025-03-14T10:05:00", " 2025-03-14 ",
                          "2025-03-14 10:05", "2025-03-14 garbage", "0000-00-00 00:00:00", ""}) {
        // The lookup below names a column the row lacks, then one holding NULL, then the real one,
        // so it has to pass over both to reach d.
        const DbLigne l = DbLigne::depuis({{"vide", std::nullopt}, {"d", QString::fromLatin1(t)}});
        // An empty optional becomes a null QDateTime so that it can be compared with what the
        // row's own reader gives for the same text.
        EXPECT_EQ(lecture::dateHeure(l, {"absente", "vide", "d"}).value_or(QDateTime()), l.dateHeure("d")) << t;
    }
    // The loop just compares two readers with each other; this fixed value catches the case where
    // both go wrong together.
    EXPECT_EQ(lecture::dateHeure(DbLigne::depuis({{"d", "2025-03-14T10:05:00"}}), {"d"}),
              QDateTime(QDate(2025, 3, 14), QTime(10, 5)));
    // With NULL under the sole key there is nothing to fall back on, so the optional stays empty.
    EXPECT_FALSE(lecture::dateHeure(DbLigne::depuis({{"d", std::nullopt}}), {"d"}));
}

}  // namespace dates_absentes_test
