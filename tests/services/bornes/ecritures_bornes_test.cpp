// Every numeric field a service writes holds the range of its column: one hundredth beyond is refused
// with a French sentence naming the field and no table changes; the column's maximum itself is not
// refused for its range.

#include "../cases/session_de_test.h"
#include "core/utils/horloge.h"
#include "models/parametres.h"
#include "services/personnel/avances_salaire_service.h"
#include "services/clients/clients_service.h"
#include "services/encaissement/caisse_encaissement_service.h"
#include "services/commun/database_service.h"
#include "services/personnel/employes_service.h"
#include "services/fournisseurs/fournisseur_service.h"
#include "services/personnel/parametres_salaires_service.h"
#include "services/parametres/parametres_service.h"
#include "services/personnel/salaires_service.h"
#include "services/stock/stock_service.h"
#include "support/db/base_de_test.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace ecritures_bornes_test {

// A manager of register 2 holding every right.
class SessionComplete : public SessionDeTest {
public:
    // The 5 and the 2 are the ids of the utilisateurs and caisses rows that BaseDesBornes::SetUp
    // inserts, so they must change together.
    SessionComplete() : SessionDeTest(5, tousLesDroits(), 2) {}
    bool estAdmin() const override { return true; }
    bool estGerantOuAdmin() const override { return true; }

private:
    // Holds codes 1 to 1999. A right numbered 2000 or more would be missing here, and a write
    // needing it could then be refused for lack of the right instead of for its value.
    static QSet<int> tousLesDroits() {
        QSet<int> d;
        for (int code = 1; code < 2000; ++code) d.insert(code);
        return d;
    }
};

// Ids of the rows a case may write to. They stay 0 until a fixture's SetUp has inserted the row;
// venteEnAttente is filled by ControlesDesEcritures alone, so a case run by another fixture must
// not count on it.
struct Objets {
    qint64 client = 0;
    qint64 fournisseur = 0;
    qint64 employe = 0;
    qint64 venteEnAttente = 0;  // a sale of register 2 waiting to be cashed, where a case needs one
};

// Built in braces for a single call of `ecrire`. It only refers to the fixture's members, so a
// case must not keep it after the call returns.
struct Contexte {
    DatabaseService& db;
    const SessionUtilisateur& session;
    const Objets& o;
};

// One write tried at its limit. `maximum` is given positive even when `negatif` is set, because
// refus() applies the minus after the test has added its hundredth: the excess then goes away from
// zero on both sides.
struct CasBorne {
    const char* nom;
    QString champ;         // named first in the refusal
    Montant maximum;       // the largest value the column stores
    bool negatif = false;  // the value is written with a minus
    // Writes `v`; a refusal reported in a result instead of an exception is thrown as ErreurMetier.
    std::function<void(const Contexte&, const Montant& v)> ecrire;
};
// GoogleTest finds this by the type's namespace and prints the case's name in place of the raw
// bytes of the struct.
void PrintTo(const CasBorne& c, std::ostream* os) { *os << c.nom; }

// The shop every write of this file works in, and the fingerprint of all its tables.
class BaseDesBornes : public testsupport::BaseDeDonneesTest {
protected:
    // A skip raised in the base SetUp only returns from that function, so it has to be tested
    // again here before any row is inserted.
    void SetUp() override {
        BaseDeDonneesTest::SetUp();
        if (IsSkipped()) return;
        sql("INSERT INTO caisses (id, nom) VALUES (2, 'Caisse 1')");
        sql("INSERT INTO utilisateurs (id, nom, prenom, login, role) VALUES (5, 'Diallo', 'Awa', 'awa', 'gerant')");
        // Kept as an id because the cases reach their target through Objets: saveVersement writes
        // to this client, saveTransaction to the supplier, the pay cases to the employee.
        o_.client = qint64(
            sql("INSERT INTO clients (nom, type_client, solde) VALUES ('Maquis Soleil', 'ordinaire', 0)").dernierId);
        o_.fournisseur = qint64(sql("INSERT INTO fournisseurs (nom, actif) VALUES ('SOBEBRA', 1)").dernierId);
        o_.employe =
            qint64(sql("INSERT INTO employes (nom, prenom, salaire_base, primes) VALUES ('Mensah', 'Ama', 60000, 500)")
                       .dernierId);
    }

    // Joins the checksums of the current database's tables into one string. The names are sorted
    // so that two calls list the same tables in the same order. Only strings taken within one test
    // are compared, so no expected value is stored. CHECKSUM TABLE follows the rows' content: a
    // write that is rolled back leaves the string equal even if it has used up an auto-increment
    // number.
    std::string empreinte() {
        QStringList tables;
        for (const DbLigne& l :
             sql("SELECT table_name AS t FROM information_schema.tables WHERE table_schema = DATABASE() "
                 "AND table_type = 'BASE TABLE' ORDER BY table_name")
                 .lignes)
            tables << QStringLiteral("`%1`").arg(l.texte(QStringLiteral("t")));
        QStringList sommes;
        // A single statement for all the tables; it answers one row per table, in the order they
        // are listed.
        for (const DbLigne& l : sql(QStringLiteral("CHECKSUM TABLE %1").arg(tables.join(u','))).lignes)
            sommes << l.texte(QStringLiteral("Checksum"));
        return sommes.join(u',').toStdString();
    }

    // Not const, so that a test can change the user before writing, as the texts' test does with
    // `nom`.
    SessionComplete session_;
    Objets o_;
};

class BornesDesEcritures : public BaseDesBornes, public ::testing::WithParamInterface<CasBorne> {
protected:
    // The refusal's text, or nothing when the write was not refused.
    std::optional<QString> refus(const Montant& v) {
        // Only ErreurMetier counts as a refusal. An exception of an unrelated type leaves this
        // method and fails the test, so an error raised further down is not mistaken for the
        // service's own sentence.
        const CasBorne& c = GetParam();
        try {
            // For avoirClient one hundredth over DECIMAL(15,2) arrives here as 10000000000000.00
            // and is written as -10000000000000.00.
            c.ecrire({db(), session_, o_}, c.negatif ? -v : v);
        } catch (const ErreurMetier& e) {
            return e.message();
        }
        return std::nullopt;
    }
};

// Expects three things of the refusal: that it happens, that it names the right field for the
// right reason, and that it leaves the tables as they were.
TEST_P(BornesDesEcritures, UnCentimeDeTropEstRefuseEnNommantLeChamp) {
    const CasBorne& c = GetParam();
    // Taken before the write: the fixture's own rows are already in it, so any difference
    // afterwards comes from the service.
    const std::string avant = empreinte();
    // For a DECIMAL(14,2) field this is 999999999999.99 + 0.01 = 1000000000000.00, the first value
    // that needs a thirteenth digit before the point.
    const std::optional<QString> r = refus(c.maximum + Montant::centimes(1));
    ASSERT_TRUE(r.has_value());
    // The separator is part of the prefix: without it, a sentence about "Montant brut" would also
    // satisfy a case that expects "Montant".
    EXPECT_TRUE(r->startsWith(c.champ + QStringLiteral(" : "))) << r->toStdString();
    EXPECT_TRUE(r->contains(QStringLiteral("trop grand"))) << r->toStdString();
    EXPECT_EQ(empreinte(), avant);
}

// Passes when the write is accepted and also when another rule refuses it, since a sum this large
// may break a business limit. What fails is a refusal that opens with the tested field's name,
// whatever its reason.
TEST_P(BornesDesEcritures, LeMaximumDeLaColonneNEstPasRefusePourSaTaille) {
    const CasBorne& c = GetParam();
    const std::optional<QString> r = refus(c.maximum);
    if (r) {
        EXPECT_FALSE(r->startsWith(c.champ + QStringLiteral(" : "))) << r->toStdString();
    }
}

// Called inside the cases' lambdas, so the date is read when the write runs and not when the
// tables of cases are built.
QDate jour() { return QDate::currentDate(); }

// Turns a failure reported in the result into the exception that refus() catches. Without a
// message it throws an empty text, which cannot match a field's prefix, so the over-limit test
// still fails.
void exigerSucces(const ResultatAnnulation& r) {
    if (!r.succes) throw ErreurMetier(r.message.value_or(QString()));
}

// The argument of maximumColonne counts all the digits, two of them decimals: 14 gives
// 999999999999.99. Each `nom` becomes part of a test's name, so it must be unique and made of
// letters and digits. The lambdas capture nothing and build their own service from the Contexte.
const CasBorne kCas[] = {
    // Clients: DECIMAL(15,2)
    {"creanceClient", QStringLiteral("Créance"), Montant::maximumColonne(15), false,
     [](const Contexte& c, const Montant& v) {
         ClientsService(c.db, c.session)
             .saveClient(QStringLiteral("Chez Tanti"), {}, {}, QStringLiteral("ordinaire"), v, std::nullopt);
     }},
    {"avoirClient", QStringLiteral("Créance"), Montant::maximumColonne(15), true,
     [](const Contexte& c, const Montant& v) {
         // The same call as creanceClient, reached with a negative balance: the column's lower end
         // needs its own check.
         ClientsService(c.db, c.session)
             .saveClient(QStringLiteral("Chez Tanti"), {}, {}, QStringLiteral("ordinaire"), v, std::nullopt);
     }},
    {"versementClient", QStringLiteral("Montant"), Montant::maximumColonne(15), false,
     [](const Contexte& c, const Montant& v) {
         ClientsService(c.db, c.session).saveVersement(c.o.client, v, QStringLiteral("especes"), {});
     }},
    {"remboursementClient", QStringLiteral("Montant"), Montant::maximumColonne(15), true,
     [](const Contexte& c, const Montant& v) {
         // Differs from versementClient only by the sign of `v`, which the service receives as it
         // is.
         ClientsService(c.db, c.session).saveVersement(c.o.client, v, QStringLiteral("especes"), {});
     }},
    // Suppliers: DECIMAL(14,2)
    {"creditFournisseur", QStringLiteral("Crédit"), Montant::maximumColonne(14), false,
     [](const Contexte& c, const Montant& v) {
         SaisieFournisseur s;
         s.nom = QStringLiteral("Brasseries du Bénin");
         s.solde = v;
         FournisseurService(c.db, c.session, Horloge::systeme()).saveFournisseur(s);
     }},
    {"mouvementFournisseur", QStringLiteral("Montant"), Montant::maximumColonne(14), false,
     [](const Contexte& c, const Montant& v) {
         FournisseurService(c.db, c.session, Horloge::systeme())
             .saveTransaction(c.o.fournisseur, QStringLiteral("debit"), v, QStringLiteral("Livraison"), {});
     }},
    // Pay: DECIMAL(14,2)
    {"salaireDeBase", QStringLiteral("Salaire de base"), Montant::maximumColonne(14), false,
     [](const Contexte& c, const Montant& v) {
         EmployeSaisie s;
         s.nom = QStringLiteral("Koffi");
         s.salaireBase = v;
         EmployesService(c.db, c.session).creerEmploye(s);
     }},
    {"primesDuSalarie", QStringLiteral("Primes"), Montant::maximumColonne(14), false,
     [](const Contexte& c, const Montant& v) {
         // Goes through the modification of an existing employee, where salaireDeBase goes through
         // the creation, so both roads are held to the range.
         EmployeSaisie s;
         s.nom = QStringLiteral("Mensah");
         s.primes = v;
         EmployesService(c.db, c.session).modifierEmploye(c.o.employe, s);
     }},
    {"paiementSalaire", QStringLiteral("Salaire de base"), Montant::maximumColonne(14), false,
     [](const Contexte& c, const Montant& v) {
         // A base pay over the limit also puts the gross over it. The expected name requires the
         // part to be reported before the total.
         NouveauPaiement p;
         p.employeId = c.o.employe;
         p.periode = QStringLiteral("2024-05");
         p.salaireBase = v;
         p.datePaiement = jour();
         SalairesService(c.db, c.session).creerPaiement(p);
     }},
    // The gross is stored too: parts that each fit may not add up within it.
    {"paiementBrut", QStringLiteral("Montant brut"), Montant::maximumColonne(14) - Montant::unites(1000), false,
     [](const Contexte& c, const Montant& v) {
         // With a base of 1000, the primes start at 999999999999.99 - 1000 = 999999998999.99. One
         // hundredth more gives 999999999000.00, which fits its own column, but the gross becomes
         // 1000000000000.00 and does not. Only the check on the sum can refuse this case.
         NouveauPaiement p;
         p.employeId = c.o.employe;
         p.periode = QStringLiteral("2024-05");
         p.salaireBase = Montant::unites(1000);
         p.primes = v;
         p.datePaiement = jour();
         SalairesService(c.db, c.session).creerPaiement(p);
     }},
    {"paiementModifie", QStringLiteral("Indemnités"), Montant::maximumColonne(14), false,
     [](const Contexte& c, const Montant& v) {
         // BaseDesBornes itself inserts no payment, so the over-limit test needs the range to be
         // checked before payment 1 is looked for. At the maximum, a refusal for another reason is
         // accepted.
         ModificationPaiement m;
         m.datePaiement = jour();
         m.modePaiement = QStringLiteral("especes");
         m.indemnites = v;
         m.periode = QStringLiteral("2024-05");
         // modifierPaiement reports its refusal in the result; left unread, it would look like an
         // accepted write to refus().
         exigerSucces(SalairesService(c.db, c.session).modifierPaiement(1, m));
     }},
    {"avance", QStringLiteral("Montant"), Montant::maximumColonne(14), false,
     [](const Contexte& c, const Montant& v) {
         AvancesSalaireService(c.db, c.session)
             .creerAvance(c.o.employe, v, QStringLiteral("comptable"), jour(), QStringLiteral("Loyer"),
                          QStringLiteral("2024-06"));
     }},
    {"remboursementAvance", QStringLiteral("Montant"), Montant::maximumColonne(14), false,
     [](const Contexte& c, const Montant& v) {
         AvancesSalaireService(c.db, c.session)
             .creerRemboursement(c.o.employe, v, QStringLiteral("comptable"), jour(), {});
     }},
    {"plafondAvance", QStringLiteral("Plafond d'avance"), Montant::maximumColonne(7), false,
     [](const Contexte& c, const Montant& v) {
         ParametresSalairesService(c.db, c.session).sauvegarderParametres(false, std::nullopt, v);
     }},
    // Settings
    {"tauxTva", QStringLiteral("Taux de TVA"), Montant::maximumColonne(6), false,
     [](const Contexte& c, const Montant& v) {
         // Starts from the stored settings and changes one field, so the other fields give the
         // service nothing new to refuse.
         ConfigCave cfg = ParametresLecture(c.db).getConfig();
         cfg.tauxTva = v.enDouble();
         ParametresService(c.db, c.session).sauvegarderConfig(cfg);
     }},
    {"remiseParDefaut", QStringLiteral("Remise par défaut"), Montant::maximumColonne(6), false,
     [](const Contexte& c, const Montant& v) {
         ParametresService(c.db, c.session)
             .sauvegarderConfig(ParametresLecture(c.db).getConfig().copyWith({.remiseDefautPct = v.enDouble()}));
     }},
    // DECIMAL(12,3): the largest hundredth below its limit.
    {"stockMinimumParDefaut", QStringLiteral("Stock minimum par défaut"), Montant::maximumColonne(11), false,
     [](const Contexte& c, const Montant& v) {
         // The column goes up to 999999999.999, but a Montant counts hundredths. Eleven digits
         // give 999999999.99, and one hundredth more is 1000000000.00, already past the column.
         ParametresService(c.db, c.session)
             .sauvegarderConfig(
                 ParametresLecture(c.db).getConfig().copyWith({.seuilStockMinimumDefaut = v.enDouble()}));
     }},
    {"valeurEmballage", QStringLiteral("Valeur"), Montant::maximumColonne(12), false,
     [](const Contexte& c, const Montant& v) {
         Emballage e;
         e.nom = QStringLiteral("Casier 24");
         e.valeur = v;
         ParametresService(c.db, c.session).sauvegarderEmballage(e);
     }},
};

// The generator names each test after its case, so a failure reads as the field and not as an
// index.
INSTANTIATE_TEST_SUITE_P(Champs, BornesDesEcritures, ::testing::ValuesIn(kCas),
                         [](const auto& i) { return std::string(i.param.nom); });

// ---------------------------------------------------------------- texts

// Every text a pay write stores fits its column: one character beyond is refused, naming the field, with no
// table changed; the column's length itself is stored whole (measured after trimming where the write trims).
struct CasTexte {
    const char* nom;
    QString champ;
    // Counted in characters, not bytes: the "é" of texteDe takes two bytes in UTF-8, so 50 of them
    // make 100 bytes and must still fit.
    int longueur;
    bool rogne;      // stored trimmed: spaces around do not count
    // Must return exactly the text written. Some queries append " ?" when the cached user name was
    // not stored whole, which makes the comparison fail without a second query.
    const char* lu;  // the stored text of the latest row
    std::function<void(const Contexte&, const QString& v)> ecrire;
};
void PrintTo(const CasTexte& c, std::ostream* os) { *os << c.nom; }

class TextesDesEcritures : public BaseDesBornes, public ::testing::WithParamInterface<CasTexte> {
protected:
    // Adds payment 1, which periodePaiementModifie edits and reads back by its id. Its period
    // differs from the texts written, so an edit that stored nothing would show.
    void SetUp() override {
        BaseDesBornes::SetUp();
        if (IsSkipped()) return;
        sql("INSERT INTO salaires_paiements (id, employe_id, periode, salaire_base, montant_brut, montant_net, "
            "mode_paiement, date_paiement, cree_par) VALUES (1, :e, '2024-05', 1000, 1000, 1000, 'especes', "
            "CURDATE(), 5)",
            {{"e", o_.employe}});
        sql("INSERT INTO parametres_salaires (plafond_avance_pct) VALUES (50)");
    }
    // Same contract as in BornesDesEcritures: the sentence of an ErreurMetier, nothing when
    // accepted, and other exceptions pass through.
    std::optional<QString> refus(const QString& v) {
        try {
            GetParam().ecrire({db(), session_, o_}, v);
        } catch (const ErreurMetier& e) {
            return e.message();
        }
        return std::nullopt;
    }
};

// "é" repeated: a character of two bytes, so a column measured in bytes would show it.
QString texteDe(int n) { return QString(n, QChar(0x00E9)); }

TEST_P(TextesDesEcritures, UnCaractereDeTropEstRefuseEnNommantLeChamp) {
    const CasTexte& c = GetParam();
    const std::string avant = empreinte();
    const std::optional<QString> r = refus(texteDe(c.longueur + 1));
    ASSERT_TRUE(r.has_value());
    // The whole sentence is compared, limit included, so a change of wording in the services has
    // to be made here too.
    EXPECT_EQ(*r, c.champ + QStringLiteral(" : texte trop long (%1 caractères au plus).").arg(c.longueur));
    EXPECT_EQ(empreinte(), avant);
}

TEST_P(TextesDesEcritures, LaLongueurDeLaColonneEstStockeeEntiere) {
    const CasTexte& c = GetParam();
    // A user whose first and last names fill their columns: the name caches hold both.
    session_.nom = QString(100, u'A') + u' ' + QString(100, u'B');
    const QString texte = texteDe(c.longueur);
    // The three spaces are added around a text already at full length: a name of 100 arrives as
    // 103 characters. A service that measured before trimming would refuse it.
    const std::optional<QString> r = refus(c.rogne ? QStringLiteral("  ") + texte + QStringLiteral(" ") : texte);
    ASSERT_FALSE(r.has_value()) << r->toStdString();
    EXPECT_EQ(valeur(QString::fromLatin1(c.lu)), texte);
}

// The smallest input the employee cases share. They add just the field under test, with a plain
// short name, so that no other text can cause the refusal.
EmployeSaisie salarie(const QString& nom) {
    EmployeSaisie s;
    s.nom = nom;
    return s;
}

const CasTexte kTextes[] = {
    {"nomSalarie", QStringLiteral("Nom"), 100, true, "SELECT nom FROM employes ORDER BY id DESC LIMIT 1",
     [](const Contexte& c, const QString& v) { EmployesService(c.db, c.session).creerEmploye(salarie(v)); }},
    {"prenomSalarie", QStringLiteral("Prénom"), 100, true, "SELECT prenom FROM employes ORDER BY id DESC LIMIT 1",
     [](const Contexte& c, const QString& v) {
         EmployeSaisie s = salarie(QStringLiteral("Koffi"));
         s.prenom = v;
         EmployesService(c.db, c.session).creerEmploye(s);
     }},
    {"telephoneSalarie", QStringLiteral("Téléphone"), 100, true,
     "SELECT telephone FROM employes ORDER BY id DESC LIMIT 1",
     [](const Contexte& c, const QString& v) {
         // The read takes the latest employee although this case creates none: that is the one
         // SetUp inserted last, the same row as c.o.employe.
         EmployeSaisie s = salarie(QStringLiteral("Mensah"));
         s.telephone = v;
         EmployesService(c.db, c.session).modifierEmploye(c.o.employe, s);
     }},
    {"adresseSalarie", QStringLiteral("Adresse"), 255, true, "SELECT adresse FROM employes ORDER BY id DESC LIMIT 1",
     [](const Contexte& c, const QString& v) {
         EmployeSaisie s = salarie(QStringLiteral("Koffi"));
         s.adresse = v;
         EmployesService(c.db, c.session).creerEmploye(s);
     }},
    {"posteSalarie", QStringLiteral("Poste"), 100, true, "SELECT poste FROM employes ORDER BY id DESC LIMIT 1",
     [](const Contexte& c, const QString& v) {
         EmployeSaisie s = salarie(QStringLiteral("Koffi"));
         s.poste = v;
         EmployesService(c.db, c.session).creerEmploye(s);
     }},
    {"periodePaiement", QStringLiteral("Période"), 50, false,
     "SELECT CONCAT(periode, IF(agent_nom_cache = CONCAT(REPEAT('A', 100), ' ', REPEAT('B', 100)), '', ' ?')) "
     "FROM salaires_paiements ORDER BY id DESC LIMIT 1",
     [](const Contexte& c, const QString& v) {
         NouveauPaiement p;
         p.employeId = c.o.employe;
         p.periode = v;
         // A small ordinary amount, so the period is the only field at its limit.
         p.salaireBase = Montant::unites(1000);
         p.datePaiement = jour();
         SalairesService(c.db, c.session).creerPaiement(p);
     }},
    {"periodePaiementModifie", QStringLiteral("Période"), 50, false,
     "SELECT periode FROM salaires_paiements WHERE id = 1",
     [](const Contexte& c, const QString& v) {
         ModificationPaiement m;
         m.datePaiement = jour();
         m.modePaiement = QStringLiteral("especes");
         m.salaireBase = Montant::unites(1000);
         m.periode = v;
         exigerSucces(SalairesService(c.db, c.session).modifierPaiement(1, m));
     }},
    {"moisDePrelevement", QStringLiteral("Mois de prélèvement"), 50, true,
     "SELECT CONCAT(mois_prelevement, IF(CHAR_LENGTH(agent_nom_cache) = 201, '', ' ?')) FROM avances_salaire "
     "ORDER BY id DESC LIMIT 1",
     [](const Contexte& c, const QString& v) {
         // This case's query also checks that the cached user name has 201 characters: 100, a
         // space and 100, as the test set it in the session.
         AvancesSalaireService(c.db, c.session)
             .creerAvance(c.o.employe, Montant::unites(100), QStringLiteral("comptable"), jour(),
                          QStringLiteral("Loyer"), v);
     }},
};

INSTANTIATE_TEST_SUITE_P(Champs, TextesDesEcritures, ::testing::ValuesIn(kTextes),
                         [](const auto& i) { return std::string(i.param.nom); });

// ---------------------------------------------------------------- control characters

// A name the receipt printer or the customer display would read as a command (ESC p opens the drawer) is
// refused by the service that saves it, whatever screen or road calls it: its sentence names the field
// and the code point, and no table changes.
struct CasControle {
    const char* nom;
    QString champ;
    // Writes `v` where the case's name goes; a failure reported as false is thrown apart.
    std::function<void(const Contexte&, const QString& v)> ecrire;
};
void PrintTo(const CasControle& c, std::ostream* os) { *os << c.nom; }

// Runs each case twice, once with an ESC in the name and once with a clean one. The second run
// shows that the first was refused for the character and not for a badly prepared write.
class ControlesDesEcritures : public BaseDesBornes, public ::testing::WithParamInterface<CasControle> {
protected:
    void SetUp() override {
        BaseDesBornes::SetUp();
        if (IsSkipped()) return;
        // A sale of 1000 on the session's register, the exact amount that clientDeLaVenteEncaissee
        // pays.
        o_.venteEnAttente = qint64(sql("INSERT INTO folios (type_folio, statut, caisse_id, montant_total, cree_par) "
                                       "VALUES ('commande', 'en_attente', 2, 1000, 5)")
                                       .dernierId);
    }
};

TEST_P(ControlesDesEcritures, UnNomAvecEscEstRefuseSansRienEcrire) {
    const CasControle& c = GetParam();
    const std::string avant = empreinte();
    try {
        c.ecrire({db(), session_, o_}, QStringLiteral("Cave ") + QChar(0x1b) + QStringLiteral("p Étoile"));
        // Does not stop the test, so the fingerprint below is still compared and shows whether the
        // accepted write changed a table.
        ADD_FAILURE() << "accepté";
    } catch (const ErreurMetier& e) {
        // Only ErreurMetier is caught: the runtime_error of exigerVrai goes through and fails the
        // test, because a bare failure does not name the field.
        EXPECT_EQ(e.message(), c.champ + QStringLiteral(" : caractère de contrôle interdit (U+001B)."));
    }
    EXPECT_EQ(empreinte(), avant);
}

// The same writes with letters only, accents and the no-break space among them, go through.
TEST_P(ControlesDesEcritures, UnNomSansCaractereDeControlePasse) {
    // Any exception fails here, the one from exigerVrai included, so a write that merely reports
    // false does not pass for a success. The no-break space, U+00A0, comes right after the control
    // range U+0080 to U+009F.
    EXPECT_NO_THROW(GetParam().ecrire({db(), session_, o_}, QStringLiteral("Cave Étoile\u00a0N°2")));
}

// Throws another type than ErreurMetier on purpose of the tests above: a false result must not
// count as a refusal with its sentence.
void exigerVrai(bool ok) {
    if (!ok) throw std::runtime_error("échec");
}

// Reads the stored settings again at each call and replaces only the fields set in `m`.
ConfigCave configAvec(const Contexte& c, const ConfigCave::Changements& m) {
    return ParametresLecture(c.db).getConfig().copyWith(m);
}

const CasControle kControles[] = {
    {"categorie", QStringLiteral("Nom"),
     [](const Contexte& c, const QString& v) { StockService(c.db, &c.session).addCategorie(v); }},
    {"salarieCree", QStringLiteral("Nom"),
     [](const Contexte& c, const QString& v) { EmployesService(c.db, c.session).creerEmploye(salarie(v)); }},
    {"prenomSalarieModifie", QStringLiteral("Prénom"),
     [](const Contexte& c, const QString& v) {
         EmployeSaisie s = salarie(QStringLiteral("Mensah"));
         s.prenom = v;
         EmployesService(c.db, c.session).modifierEmploye(c.o.employe, s);
     }},
    {"caisseCreee", QStringLiteral("Nom"),
     [](const Contexte& c, const QString& v) { ParametresService(c.db, c.session).sauvegarderCaisse({.nom = v}); }},
    {"caisseRenommee", QStringLiteral("Nom"),
     [](const Contexte& c, const QString& v) {
         // Register 2 is the one SetUp inserted, so this takes the renaming road; caisseCreee
         // gives no id.
         ParametresService(c.db, c.session).sauvegarderCaisse({.id = 2, .nom = v});
     }},
    {"emballage", QStringLiteral("Nom"),
     [](const Contexte& c, const QString& v) {
         Emballage e;
         e.nom = v;
         e.valeur = Montant::unites(100);
         ParametresService(c.db, c.session).sauvegarderEmballage(e);
     }},
    {"nomBoutique", QStringLiteral("Nom"),
     [](const Contexte& c, const QString& v) {
         ParametresService(c.db, c.session).sauvegarderConfig(configAvec(c, {.nom = v}));
     }},
    {"adresseBoutique", QStringLiteral("Adresse"),
     [](const Contexte& c, const QString& v) {
         ParametresService(c.db, c.session).sauvegarderConfig(configAvec(c, {.adresse = v}));
     }},
    {"clientDeLaVenteEncaissee", QStringLiteral("Nom du client"),
     [](const Contexte& c, const QString& v) {
         EncaissementGroupe g;
         g.clientNom = v;
         g.venteIds = {c.o.venteEnAttente};
         // Cash and paid amount both equal the sale's 1000, leaving the client's name as the only
         // thing to refuse.
         g.montantEspeces = g.montantPaye = Montant::unites(1000);
         // encaisser can report failure by returning no id instead of throwing; exigerVrai makes
         // that visible to both tests.
         exigerVrai(CaisseEncaissementService(c.db, c.session).encaisser(g, Horloge::systeme()).id.has_value());
     }},
};

INSTANTIATE_TEST_SUITE_P(Noms, ControlesDesEcritures, ::testing::ValuesIn(kControles),
                         [](const auto& i) { return std::string(i.param.nom); });

}  // namespace ecritures_bornes_test
