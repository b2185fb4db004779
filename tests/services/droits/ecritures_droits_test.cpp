// Every write of every service checks the signed-in user's right itself, through the session the
// service was built with: a user who holds every other right, or nobody signed in, is refused with
// DroitRefuseException and no table changes; a user who holds exactly that right gets the write. The
// sales and cashings are stored in that user's name: the session's id and full name, never the caller's.

#include "../cases/session_de_test.h"
#include "core/utils/horloge.h"
#include "models/parametres.h"
#include "services/personnel/avances_salaire_service.h"
#include "services/retours/avoirs_service.h"
#include "services/encaissement/caisse_encaissement_service.h"
#include "services/caisse/caisse_service.h"
#include "services/clients/clients_service.h"
#include "services/caisse/correction_stock_service.h"
#include "services/commun/database_service.h"
#include "services/depenses/depenses_service.h"
#include "services/commun/droits_session.h"
#include "services/personnel/employes_service.h"
#include "services/impression/file_impression_service.h"
#include "services/fournisseurs/fournisseur_service.h"
#include "services/personnel/parametres_salaires_service.h"
#include "services/parametres/parametres_service.h"
#include "services/retours/retour_produit_service.h"
#include "services/personnel/salaires_service.h"
#include "services/personnel/sanctions_service.h"
#include "services/stock/stock_service.h"
#include "services/commandes/vente_en_attente_service.h"
#include "services/vente/vente_service.h"
#include "services/depenses/versement_bancaire_service.h"
#include "support/db/base_de_test.h"

#include <gtest/gtest.h>

#include <functional>

namespace ecritures_droits_test {

// A signed-in user of register 2 (unless told), with the rights the case gives and the administrator
// standing some writes also ask.
class SessionDroits : public SessionDeTest {
public:
    // The rights set is taken by value and moved into the base session, so a case can pass a
    // temporary straight from toutSauf. Register 2 is the default because SetUp creates it
    // unlocked; the register tests pass 3 or 4 instead.
    SessionDroits(std::optional<qint64> id, QSet<int> droits, bool admin, std::optional<qint64> caisse = 2)
        : SessionDeTest(id, std::move(droits), caisse), admin_(admin) {}
    // Both standing checks answer from the same flag and never look at the rights set, so a
    // session can be an administrator without the right under test, or hold that right without
    // being one.
    bool estAdmin() const override { return admin_; }
    bool estGerantOuAdmin() const override { return admin_; }

private:
    bool admin_;
};

// Must stay equal to the id SetUp inserts for Awa Diallo: the prepared sales, the credit note, the
// expense, the register lock and the closing are all attributed to it.
constexpr qint64 kUtilisateur = 5;

// The rows the writes act on, made before each case.
struct Objets {
    qint64 produit = 0;
    qint64 client = 0;
    // A pending order of 500 that nobody holds. The helper encaissement pays exactly that amount,
    // so the two figures have to change together.
    qint64 venteEnAttente = 0;
    // A pending order already locked by the user, so that the deselection case has a lock to
    // release. With an unlocked one the write would leave the tables as they were and fail the
    // checksum comparison.
    qint64 venteTenue = 0;
    // A job printed nine days ago, old enough for the purge case to find something to remove.
    qint64 travail = 0;
    qint64 emballage = 0;
    qint64 banque = 0;
    qint64 compte = 0;
    qint64 code = 0;
    qint64 compteCaissier = 0;
    // An account holding no right of its own: whoever may deactivate or delete accounts covers it.
    qint64 compteSansDroit = 0;
    qint64 employe = 0;
    qint64 fournisseur = 0;
    qint64 avoir = 0;
    qint64 depense = 0;
    // Unlike the rows inserted by plain SQL, the return, the verification, the salary payment and
    // the supply order are made through their services, so that cancelling, modifying or receiving
    // them starts from what the services really write.
    qint64 retour = 0;
    qint64 verification = 0;
    qint64 paiementSalaire = 0;
    qint64 appro = 0;
    // The id of the order's single line; a reception names the line as well as the order.
    qint64 ligneAppro = 0;
    // A closing of register 4 created by the user, which lets the annulerArret case run with no
    // right at all.
    qint64 arret = 0;
};

// Holds references only and is built for the duration of one call, so a write must not keep it.
// The same prepared rows are reached whichever session is passed, which lets one case run under
// several sessions.
struct Contexte {
    DatabaseService& db;
    const SessionUtilisateur& session;
    const Objets& o;
};

// An aggregate filled by position in kCas: name, rights, write, then the two flags. Inserting a
// field in the middle would shift the entries that spell out the flags; a new one belongs at the
// end with a default.
struct CasEcriture {
    // Becomes the last part of the test's name, so it must be unique in the table and made of
    // letters, digits or underscores, as GoogleTest requires.
    const char* nom;
    // Each of these rights alone allows the write (the first one is given on the permitted road);
    // empty: any signed-in user may.
    QList<Droit> droits;
    // Runs the write once. It lets DroitRefuseException through, since the refusal test looks for
    // that exact type.
    std::function<void(const Contexte&)> ecrire;
    bool admin = false;   // the write also asks an administrator
    bool auteur = false;  // every folio it writes carries the signed-in user's id and full name
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name on failure instead
// of a dump of the structure's bytes, so it must stay in the same namespace as the type.
void PrintTo(const CasEcriture& c, std::ostream* os) { *os << c.nom; }

// Every right but those that allow the write.
QSet<int> toutSauf(const QList<Droit>& retires);

// One bottle of the prepared product given back at 500. Only the id and name of the product are
// filled; the remaining fields keep their defaults.
LigneRetour ligneRetour(qint64 produit) {
    StockProduit p;
    p.id = produit;
    p.nom = QStringLiteral("Castel");
    return {p, Quantite::entiere(1), Montant::unites(500)};
}

// A verification of the product on register 2 for that day, closed `secondes` from now (negative: in
// the past). One verification per day: the one made beforehand is of yesterday.
SaisieCorrection verification(qint64 produit, qint64 secondes, const QDate& jour = QDate::currentDate()) {
    // The register id is 2 although its label reads \"Caisse 1\": that is the name SetUp gives to
    // register 2.
    SaisieCorrection s;
    s.caisseId = 2;
    s.caisseTexte = QStringLiteral("Caisse 1");
    s.dateArret = QDateTime::currentDateTime().addSecs(secondes);
    s.jourConcerne = jour;
    CorrectionStockLigne l;
    l.boisson_id = produit;
    l.nom_produit_cache = QStringLiteral("Castel");
    // Ten expected against nine counted leaves a gap of one bottle, so the verification has a real
    // difference to record.
    l.stock_theorique = Quantite::entiere(10);
    l.stock_reel = Quantite::entiere(9);
    l.prix_vente = Montant::unites(500);
    s.lignes = {l};
    // The outgoing cashier is the signed-in user, under the name stored for the account.
    s.sortantId = kUtilisateur;
    s.sortantTexte = QStringLiteral("Awa Diallo");
    return s;
}

// SetUp pays this employee for May 2024 with this same helper, and the salairePayer case does it
// again. That case therefore relies on a second payment for the same period being accepted.
NouveauPaiement paiementSalaire(qint64 employe) {
    NouveauPaiement p;
    p.employeId = employe;
    p.periode = QStringLiteral("2024-05");
    p.salaireBase = Montant::unites(60000);
    p.datePaiement = QDate::currentDate();
    return p;
}

// Prepares the shop for both parameterised suites below and gives them the fingerprint they
// compare before and after a write. A row added here is seen by each case, so check that it does
// not take away what another case expects to change.
class BaseEcritures : public testsupport::BaseDeDonneesTest {
protected:
    // The order matters: accounts come before the rows that name them, the bank before its
    // account, the product and supplier before the order. The service calls come last because they
    // act on those rows. A fatal assertion in here stops the setup, and GoogleTest then does not
    // run the test body.
    void SetUp() override {
        BaseDeDonneesTest::SetUp();
        // A skip raised in the base setup only returns from that function, so it has to be tested
        // again here before the database is touched.
        if (IsSkipped()) return;
        sql("INSERT INTO caisses (id, nom) VALUES (2, 'Caisse 1')");
        // The ids are fixed because other code quotes them: 5 is kUtilisateur, and 7 is the waiter
        // whose attendance the presenceServeur case marks.
        sql("INSERT INTO utilisateurs (id, nom, prenom, login, role) VALUES (5, 'Diallo', 'Awa', 'awa', 'caissier'), "
            "(7, 'Agbeko', 'Dodji', 'dodji', 'serveur')");
        o_.compteCaissier =
            qint64(sql("INSERT INTO utilisateurs (nom, login, role) VALUES ('Kofi', 'kofi', 'caissier')").dernierId);
        o_.compteSansDroit = qint64(
            sql("INSERT INTO utilisateurs (nom, login, role, permissions) VALUES ('Yao', 'yao', 'caissier', '[13]')")
                .dernierId);
        // Ten bottles in the shop and ten in the store room: the transfer case moves two from the
        // store room, and the sale case takes one at the price of 500 set here.
        o_.produit = qint64(sql("INSERT INTO tarifs (nom, pv_standard, stock_actuel, stock_magasin, actif, "
                                "disponible_jour) VALUES ('Castel', 500, 10, 10, 1, 1)")
                                .dernierId);
        // The store room is switched on for the transfer case, and a logo is put in place so that
        // deleting it changes the row. The update relies on shop 1 already existing; without it,
        // it would silently touch nothing.
        sql("UPDATE boutiques SET magasin_actif = 1, logo_data = 'AAAA' WHERE id = 1");
        o_.client = qint64(
            sql("INSERT INTO clients (nom, type_client, solde) VALUES ('Maquis Soleil', 'ordinaire', 0)").dernierId);
        // No lock columns are given, so the sale is free to be selected, cashed or cancelled by
        // the cases.
        o_.venteEnAttente = qint64(sql("INSERT INTO folios (type_folio, statut, montant_total, cree_par) "
                                       "VALUES ('commande', 'en_attente', 500, :u)",
                                       {{"u", kUtilisateur}})
                                       .dernierId);
        o_.venteTenue = qint64(sql("INSERT INTO folios (type_folio, statut, montant_total, cree_par, verrouillee_par, "
                                   "verrouillee_depuis) VALUES ('commande', 'en_attente', 800, :u, :u, NOW())",
                                   {{"u", kUtilisateur}})
                                   .dernierId);
        o_.travail = qint64(sql("INSERT INTO file_impression (type_document, folio_id, imprime_at) "
                                "VALUES ('ticket_vente', 1, NOW() - INTERVAL 9 DAY)")
                                .dernierId);
        o_.emballage = qint64(sql("INSERT INTO emballages (nom) VALUES ('Casier 12')").dernierId);
        o_.banque = qint64(sql("INSERT INTO banques (nom) VALUES ('Ecobank')").dernierId);
        // The account must belong to the bank just inserted, because the deposit case passes the
        // two ids together.
        o_.compte =
            qint64(sql("INSERT INTO comptes_bancaires (banque_id, intitule) VALUES (:b, 'Courant')", {{"b", o_.banque}})
                       .dernierId);
        o_.code = qint64(sql("INSERT INTO codes_paiement_mobile (libelle, code) VALUES ('Flooz', '*155#')").dernierId);
        o_.employe =
            qint64(sql("INSERT INTO employes (nom, prenom, salaire_base, primes) VALUES ('Mensah', 'Ama', 60000, 500)")
                       .dernierId);
        o_.fournisseur = qint64(sql("INSERT INTO fournisseurs (nom, actif) VALUES ('SOBEBRA', 1)").dernierId);
        // Worth 2000, so the payment case, which pays 500, settles only a part of it.
        o_.avoir = qint64(sql("INSERT INTO avoirs (client_nom, montant, motif, cree_par) VALUES ('Moussa', 2000, "
                              "'Trop perçu', :u)",
                              {{"u", kUtilisateur}})
                              .dernierId);
        o_.depense = qint64(sql("INSERT INTO depenses (date, description, categorie, type, montant, mode_reglement, "
                                "cree_par) VALUES ('2024-06-03', 'Glace', 'Divers', 'comptable', 300, 'especes', :u)",
                                {{"u", kUtilisateur}})
                                .dernierId);
        // Register 4 is being closed by the user: its previous closing is theirs.
        sql("INSERT INTO caisses (id, nom, verrouillee_par, verrouillee_depuis) VALUES (4, 'Caisse 2', :u, NOW())",
            {{"u", kUtilisateur}});
        // Dated one day back, so that it stands as the earlier closing when the arretDeCaisse case
        // closes the same register now.
        o_.arret = qint64(sql("INSERT INTO caisses_arrets (caisse_id, cree_par, created_at, statut) "
                              "VALUES (4, :u, NOW() - INTERVAL 1 DAY, 'actif')",
                              {{"u", kUtilisateur}})
                              .dernierId);
        // What the cancellations and receptions act on, made by the same user holding every right.
        const SessionDroits tout(kUtilisateur, toutSauf({}), true);
        // toutSauf({}) removes nothing, so this session passes each rights check and the setup
        // cannot fail for want of a right. Both it and the services are local: only the rows they
        // wrote outlive the setup.
        const auto retour = RetourProduitService(db(), tout, Horloge::systeme())
                                .saveRetour(std::nullopt, QDate::currentDate(), {ligneRetour(o_.produit)},
                                            QStringLiteral("especes"), {}, std::nullopt, {});
        ASSERT_TRUE(retour);
        o_.retour = *retour;
        // Closed two hours ago and attached to yesterday, which leaves today free for the case
        // that records a new verification.
        ASSERT_TRUE(CorrectionStockService(db(), tout)
                        .enregistrerCorrection(verification(o_.produit, -7200, QDate::currentDate().addDays(-1)))
                        .success);
        // The id is read back as the highest in the table. That holds because nothing else writes
        // to the test database between the two statements; the salary payment below is found in
        // the same way.
        o_.verification = valeur("SELECT MAX(id) FROM corrections_stock").toLongLong();
        ASSERT_NO_THROW(SalairesService(db(), tout).creerPaiement(paiementSalaire(o_.employe)));
        o_.paiementSalaire = valeur("SELECT MAX(id) FROM salaires_paiements").toLongLong();
        // Two units at 9600. The reception case receives this same quantity and price, so it takes
        // in the order in full.
        o_.appro =
            StockService(db(), &tout)
                .saveAppro(o_.fournisseur, {{o_.produit, Quantite::entiere(2), Montant::unites(9600)}}, QString());
        ASSERT_GT(o_.appro, 0);
        // The order was saved with one line, so this query has a single possible answer. A second
        // line would need an explicit choice here.
        o_.ligneAppro =
            valeur("SELECT id FROM lignes_approvisionnement WHERE appro_id = :a", {{"a", o_.appro}}).toLongLong();
    }

    // Every table of the shop, as its checksums: a refused write changes none.
    std::string empreinte() {
        // The table list is read from the schema at each call, so a table added later is covered
        // without editing the test. Views are left out, and the fixed ordering makes two calls
        // list their checksums in the same sequence. The alias t settles the column name read back
        // below.
        QStringList tables;
        for (const DbLigne& l :
             sql("SELECT table_name AS t FROM information_schema.tables WHERE table_schema = DATABASE() "
                 "AND table_type = 'BASE TABLE' ORDER BY table_name")
                 .lignes)
            tables << QStringLiteral("`%1`").arg(l.texte(QStringLiteral("t")));
        QStringList sommes;
        // One statement asks for all the tables and returns a row for each. The checksum depends
        // on the rows, so a write that was rolled back leaves it equal even if it used up an
        // auto-increment number.
        for (const DbLigne& l : sql(QStringLiteral("CHECKSUM TABLE %1").arg(tables.join(u','))).lignes)
            sommes << l.texte(QStringLiteral("Checksum"));
        // The sums are joined without table names: a mismatch tells that something changed, not
        // where. To find the table, match the position in the list with the alphabetical order of
        // the names.
        return sommes.join(u',').toStdString();
    }

    // Filled again by SetUp for each test, so ids never carry over from one case to the next.
    Objets o_;
};

// Runs each entry of kCas through two tests: the refused road, with the right missing and then
// with nobody signed in, and the permitted road, with one right only.
class EcrituresSousDroit : public BaseEcritures, public ::testing::WithParamInterface<CasEcriture> {
protected:
    // Passes the chosen session to the case along with the database and prepared rows, so the
    // refusal test can call it twice in a row on the same data.
    void ecrire(const SessionUtilisateur& s) { GetParam().ecrire({db(), s, o_}); }
};

// Fills the set with the codes 1 to 1999, then takes out the given ones: an empty list leaves all
// 1999, one right in that range leaves 1998. A right numbered 2000 or more would never be held, so
// the bound must stay above the highest code.
QSet<int> toutSauf(const QList<Droit>& retires) {
    QSet<int> droits;
    for (int code = 1; code < 2000; ++code) droits.insert(code);
    for (Droit d : retires) droits.remove(codeDroit(d));
    return droits;
}

TEST_P(EcrituresSousDroit, SansLeDroitRefuseeEtRienNEstEcrit) {
    const CasEcriture& c = GetParam();
    // Taken once and compared after both refusals: if the first attempt wrote something, the
    // second comparison fails too.
    const std::string avant = empreinte();
    // A write open to any signed-in user has no right to withhold, so only the check with nobody
    // signed in applies to it.
    if (!c.droits.isEmpty()) {
        // All the accepted rights are removed together, since any one left would let the write
        // through. The administrator flag stays as the case asks, so the refusal can only come
        // from the missing right and not from the standing.
        const SessionDroits sansLeDroit(kUtilisateur, toutSauf(c.droits), c.admin);
        EXPECT_THROW(ecrire(sansLeDroit), DroitRefuseException);
        EXPECT_EQ(empreinte(), avant);
    }
    // No user id, yet every right in the set: a service that looked only at the rights would let
    // this one through.
    const SessionDroits personne(std::nullopt, toutSauf({}), c.admin);
    EXPECT_THROW(ecrire(personne), DroitRefuseException);
    EXPECT_EQ(empreinte(), avant);
}

TEST_P(EcrituresSousDroit, AvecCeSeulDroitLEcritureSeFait) {
    const CasEcriture& c = GetParam();
    QSet<int> droits;
    // Only the first right of the list is given, so the order in the table decides which one is
    // proved sufficient. The others are exercised only by being withheld on the refused road.
    if (!c.droits.isEmpty()) droits.insert(codeDroit(c.droits.first()));
    SessionDroits permis(kUtilisateur, droits, c.admin);
    // Not the account's stored name: the folios must take the session's.
    permis.nom = QStringLiteral("Awa K. Diallo");
    const std::string avant = empreinte();
    // Marks the folios that existed before the write, so that the author check reads only the new
    // ones. Two sales are prepared in SetUp, so there is always a highest id.
    const qint64 dernierFolio = valeur("SELECT MAX(id) FROM folios").toLongLong();
    EXPECT_NO_THROW(ecrire(permis));
    // Not throwing is not enough: some writes return nothing to the case, and a changed
    // fingerprint is then the only sign that they took effect.
    EXPECT_NE(empreinte(), avant);
    if (!c.auteur) return;
    const DbResultat ecrits = sql("SELECT cree_par, agent_nom_cache FROM folios WHERE id > :d", {{"d", dernierFolio}});
    // Without this the loop below would pass on an empty result, and a write that created no folio
    // would look correctly signed.
    ASSERT_FALSE(ecrits.vide());
    for (const DbLigne& l : ecrits.lignes) {
        // Rows hand their columns back as text, hence the comparison with the id written as a
        // string.
        EXPECT_EQ(l.texte("cree_par"), QString::number(kUtilisateur));
        // The account is stored as Awa Diallo; finding the middle initial proves that the name
        // came from the session and was not read back from the users table.
        EXPECT_EQ(l.texte("agent_nom_cache"), "Awa K. Diallo");
    }
}

// Shorthands for the settings and stock cases. The first service takes the session by reference
// and the second by pointer; either way the service is a temporary used within one statement,
// while the session lives in the test.
ParametresService parametres(const Contexte& c) { return ParametresService(c.db, c.session); }
StockService stock(const Contexte& c) { return StockService(c.db, &c.session); }
Quantite qte(int64_t n) { return Quantite::entiere(n); }

// The pending sale cashed in full.
EncaissementGroupe encaissement(const Contexte& c) {
    // Cash and amount paid both equal the 500 of the pending sale, so there is neither change to
    // give nor a balance left owing.
    EncaissementGroupe g;
    g.venteIds = {c.o.venteEnAttente};
    g.montantEspeces = Montant::unites(500);
    g.montantPaye = Montant::unites(500);
    return g;
}

// One bottle sold cash at the till.
VenteDirecte vente(const Contexte& c) {
    VenteDirecte v;
    // The line is created before the reference to it is taken. Resizing the list again after that
    // could move its storage and leave the reference dangling.
    v.lignes.resize(1);
    LigneVente& l = v.lignes.first();
    // The product is rebuilt from its current row rather than typed in, so the sale carries the
    // same fields as the table. It must exist, since the first row is taken without a check.
    l.produit = StockProduit::fromJson(
        c.db.query(QStringLiteral("SELECT * FROM tarifs WHERE id = :id"), {{QStringLiteral("id"), c.o.produit}})
            .lignes.first());
    l.quantite = Quantite::entiere(1);
    // One bottle at 500 makes a total of 500, matched by the cash and the amount paid below;
    // changing the quantity or price means changing those as well.
    l.prixUnitaire = Montant::unites(500);
    v.montantEspeces = Montant::unites(500);
    v.montantPaye = Montant::unites(500);
    return v;
}

// The write must also report its success: a write that quietly did nothing would pass the checksum
// only by chance.
void exigerVrai(bool fait) {
    // The type differs from DroitRefuseException on purpose of the tests' logic: on the refused
    // road a write that merely returns failure ends here and fails the expectation, and on the
    // permitted road any exception does.
    if (!fait) throw std::runtime_error("l'écriture n'a pas abouti");
}

// To cover a new write, add an entry with the rights that allow it, the sufficient one to prove
// first, and set the last flag if it creates folios. The call must act on rows that SetUp made and
// must change at least one table, otherwise the permitted road fails.
const CasEcriture kCas[] = {
    // Print queue
    {"fileSupprimer",
     {Droit::fileImpression},
     [](const Contexte& c) { FileImpressionService(c.db, c.session).supprimer(c.o.travail); }},
    {"filePurger",
     {Droit::fileImpression},
     [](const Contexte& c) { FileImpressionService(c.db, c.session).purgerAnciens(); }},
    {"fileEnfiler",
     {},
     [](const Contexte& c) {
         // The rights list is empty, so the permitted road runs with a session holding no right
         // whatsoever.
         FileImpressionService(c.db, c.session)
             .enfiler(QStringLiteral("avoir"), c.o.avoir, QStringLiteral("Moussa"), Montant::unites(2000));
     }},
    // Cashing-in and pending sales
    {"encaissementSelectionner",
     {Droit::encaisserVentesEnAttente},
     [](const Contexte& c) {
         exigerVrai(CaisseEncaissementService(c.db, c.session).selectionner(c.o.venteEnAttente).success);
     }},
    {"encaissementDeselectionner",
     {Droit::encaisserVentesEnAttente},
     [](const Contexte& c) { CaisseEncaissementService(c.db, c.session).deselectionner(c.o.venteTenue); }},
    {"encaissementAnnuler",
     {Droit::encaisserVentesEnAttente, Droit::journalCommandes},
     [](const Contexte& c) {
         exigerVrai(CaisseEncaissementService(c.db, c.session).annuler(c.o.venteEnAttente, false).succes);
     }},
    {"journalAnnulerCommande",
     {Droit::journalCommandes, Droit::encaisserVentesEnAttente},
     [](const Contexte& c) {
         // Takes the same two rights as the case above in the opposite order, so here the order
         // journal's right is the one proved sufficient on its own.
         exigerVrai(VenteEnAttenteService(c.db, c.session).annulerVenteEnAttente(c.o.venteEnAttente, false).succes);
     }},
    {"encaisserGroupe",
     {Droit::encaisserVentesEnAttente},
     [](const Contexte& c) {
         exigerVrai(CaisseEncaissementService(c.db, c.session).encaisserGroupe(encaissement(c)).has_value());
     },
     false,
     true},
    {"encaisser",
     {Droit::encaisserVentesEnAttente},
     [](const Contexte& c) {
         // The result is a structure whose id is set when the cashing was recorded, unlike the
         // grouped call above, which returns the optional itself.
         exigerVrai(
             CaisseEncaissementService(c.db, c.session).encaisser(encaissement(c), Horloge::systeme()).id.has_value());
     },
     false,
     true},
    // Sale and returns
    {"vente",
     {Droit::venteEncaisser},
     [](const Contexte& c) { exigerVrai(VenteService(c.db, c.session).saveVente(vente(c)).has_value()); },
     false,
     true},
    {"retour",
     {Droit::retourProduit},
     [](const Contexte& c) {
         exigerVrai(RetourProduitService(c.db, c.session, Horloge::systeme())
                        .saveRetour(std::nullopt, QDate::currentDate(), {ligneRetour(c.o.produit)},
                                    QStringLiteral("especes"), {}, std::nullopt, {})
                        .has_value());
     }},
    {"retourAnnuler",
     {Droit::annulerRetour},
     [](const Contexte& c) {
         // Cancels the return recorded by SetUp; a return cancelled there already would give this
         // case nothing to do.
         exigerVrai(RetourProduitService(c.db, c.session, Horloge::systeme()).annulerRetour(c.o.retour).succes);
     }},
    {"produitsDuJour",
     {Droit::venteEncaisser},
     [](const Contexte& c) { VenteService(c.db, c.session).definirProduitsDuJour({}); }},
    // Clients
    {"clientOuvertALaVente",
     {Droit::venteEncaisser, Droit::encaisserVentesEnAttente, Droit::comptesClients},
     [](const Contexte& c) {
         // The name must not match a prepared client: if it were found instead of created, no row
         // would be added and the permitted road would see no change.
         exigerVrai(ClientsService(c.db, c.session).trouverOuCreerClient(QStringLiteral("Bar Étoile"), {}).id > 0);
     }},
    {"clientNouveau",
     {Droit::comptesClients},
     [](const Contexte& c) {
         exigerVrai(
             ClientsService(c.db, c.session)
                 .saveClient(QStringLiteral("Chez Tanti"), {}, {}, QStringLiteral("ordinaire"), Montant(), std::nullopt)
                 .has_value());
     }},
    {"clientSupprimer",
     {Droit::comptesClients},
     [](const Contexte& c) { exigerVrai(ClientsService(c.db, c.session).supprimerClient(c.o.client)); }},
    // Credit notes and expenses
    {"avoirPayer",
     {Droit::avoirsClients},
     [](const Contexte& c) {
         exigerVrai(AvoirsService(c.db, c.session, Horloge::systeme())
                        .payerAvoir(c.o.avoir, Montant::unites(500), QStringLiteral("especes"), {}));
     }},
    {"avoirDeclasser",
     {Droit::avoirsClients},
     [](const Contexte& c) {
         // The administrator flag is set for this case on both roads: the refused user is an
         // administrator lacking the right, and the permitted one has the right as well as the
         // standing.
         exigerVrai(AvoirsService(c.db, c.session, Horloge::systeme())
                        .declasserAvoir(c.o.avoir, QStringLiteral("Client parti")));
     },
     true},
    {"avoirCreer",
     {Droit::avoirsClients, Droit::venteEncaisser, Droit::encaisserVentesEnAttente},
     [](const Contexte& c) {
         exigerVrai(AvoirsService(c.db, c.session, Horloge::systeme())
                        .creerAvoir(QStringLiteral("Moussa"), Montant::unites(700), QStringLiteral("Geste"))
                        .has_value());
     }},
    {"depenseComptable",
     {Droit::depensesComptables},
     [](const Contexte& c) {
         DepensesService(c.db, c.session, Horloge::systeme())
             .saveDepense(QDate(2024, 6, 3), QStringLiteral("Glace"), QStringLiteral("Divers"), {},
                          QStringLiteral("comptable"), Montant::unites(300), QStringLiteral("especes"), {});
     }},
    {"depenseSupprimer",
     {Droit::depensesComptables},
     [](const Contexte& c) { DepensesService(c.db, c.session, Horloge::systeme()).supprimerDepense(c.o.depense); }},
    {"versementBancaire",
     {Droit::versementBancaire},
     [](const Contexte& c) {
         // The bank and the account are the pair created together in SetUp.
         exigerVrai(VersementBancaireService(c.db, c.session, Horloge::systeme())
                        .saveVersement(c.o.banque, c.o.compte, QDate(2024, 6, 3), Montant::unites(5000),
                                       QStringLiteral("especes"), {}, {})
                        .success);
     }},
    // Register
    {"bloquerCaisse",
     {Droit::arretCaisse},
     [](const Contexte& c) { exigerVrai(CaisseService(c.db, c.session).bloquerCaisse(2).success); }},
    {"arretDeCaisse",
     {Droit::arretCaisse},
     [](const Contexte& c) {
         // The figures are read with the database alone, without a session, so on the refused road
         // this part goes through and the refusal has to come from the closing itself. Register 4
         // is used because SetUp has it locked by this user, as a register being closed.
         const std::optional<CaisseArretData> d = CaisseLecture(c.db).getCaisseArret(4);
         // Must come before the dereference below: an absent value ends the case with an error
         // instead of undefined behaviour.
         exigerVrai(d.has_value());
         exigerVrai(CaisseService(c.db, c.session)
                        .fermerCaisseArret(4, QStringLiteral("Caisse 2"), *d, {}, {}, {}, QStringLiteral("Fin"))
                        .success);
     }},
    // Its creator cancels a closing without another right.
    {"annulerArret",
     {},
     [](const Contexte& c) { exigerVrai(CaisseService(c.db, c.session).annulerArret(c.o.arret).success); }},
    // Stock verifications of the register
    {"verificationEnregistrer",
     {Droit::correctionStockCaisse},
     [](const Contexte& c) {
         // Uses the default day, today, because yesterday is taken by the verification made in
         // SetUp.
         exigerVrai(
             CorrectionStockService(c.db, c.session).enregistrerCorrection(verification(c.o.produit, -600)).success);
     }},
    {"verificationModifier",
     {Droit::correctionStockCaisse},
     [](const Contexte& c) {
         // Keeps the day of the original, yesterday, and moves the closing time from two hours ago
         // to one hour ago, so the stored row really differs.
         exigerVrai(CorrectionStockService(c.db, c.session)
                        .modifierCorrection(c.o.verification,
                                            verification(c.o.produit, -3600, QDate::currentDate().addDays(-1)))
                        .success);
     }},
    {"verificationAnnuler",
     {Droit::correctionStockCaisse},
     [](const Contexte& c) {
         exigerVrai(CorrectionStockService(c.db, c.session).annulerCorrection(c.o.verification).success);
     }},
    // Settings
    // The other pages' rights write their own columns: none is held on the refused road.
    {"configurationBoutique",
     {Droit::boutiqueInformations, Droit::parametresVente, Droit::parametresStock, Droit::caisses},
     [](const Contexte& c) {
         // Starts from the stored configuration and replaces the name only, so the other settings
         // are sent back with their current values.
         parametres(c).sauvegarderConfig(parametres(c).getConfig().copyWith({.nom = QStringLiteral("Cave Akwaba")}));
     }},
    {"logo", {Droit::boutiqueInformations}, [](const Contexte& c) { parametres(c).uploadLogo("png"); }},
    {"supprimerLogo", {Droit::boutiqueInformations}, [](const Contexte& c) { parametres(c).supprimerLogo(); }},
    {"posteMaitreSauvegarde",
     {Droit::sauvegarde},
     [](const Contexte& c) { parametres(c).definirPosteMaitreSauvegarde(QStringLiteral("poste-2")); }},
    {"nouvelleCaisse",
     {Droit::nouvelleCaisse},
     [](const Contexte& c) {
         // An id of 0 stands for a register still to be created. The next case calls the same
         // method with id 2 and needs another right: the id decides which right is checked.
         parametres(c).sauvegarderCaisse({0, QStringLiteral("Terrasse"), true});
     }},
    {"modifierCaisse",
     {Droit::modifierCaisse},
     [](const Contexte& c) {
         parametres(c).sauvegarderCaisse({2, QStringLiteral("Jardin"), true});
     }},
    {"activerCaisse", {Droit::modifierCaisse}, [](const Contexte& c) { parametres(c).toggleActifCaisse(2, false); }},
    {"emballage",
     {Droit::emballages},
     [](const Contexte& c) {
         // Carries the id of the existing packaging, so the write renames it rather than adding
         // one.
         Emballage e;
         e.id = c.o.emballage;
         e.nom = QStringLiteral("Palette");
         parametres(c).sauvegarderEmballage(e);
     }},
    {"supprimerEmballage",
     {Droit::emballages},
     [](const Contexte& c) { parametres(c).supprimerEmballage(c.o.emballage); }},
    {"banque",
     {Droit::boutiqueBanques},
     [](const Contexte& c) {
         parametres(c).sauvegarderBanque({0, QStringLiteral("Orabank"), true});
     }},
    {"supprimerBanque", {Droit::boutiqueBanques}, [](const Contexte& c) { parametres(c).supprimerBanque(c.o.banque); }},
    {"compteBancaire",
     {Droit::boutiqueBanques},
     [](const Contexte& c) {
         // Passes the existing account's id with its own bank, changing the title from Courant to
         // Épargne.
         parametres(c).sauvegarderCompteBancaire(
             {c.o.compte, c.o.banque, QStringLiteral("Épargne"), QStringLiteral("TG9"), true});
     }},
    {"supprimerCompteBancaire",
     {Droit::boutiqueBanques},
     [](const Contexte& c) { parametres(c).supprimerCompteBancaire(c.o.compte); }},
    {"codeMobile",
     {Droit::parametresVente},
     [](const Contexte& c) {
         parametres(c).sauvegarderCodePaiementMobile(
             {0, QStringLiteral("TMoney"), QStringLiteral("*145#"), QString(), true});
     }},
    {"supprimerCodeMobile",
     {Droit::parametresVente},
     [](const Contexte& c) { parametres(c).supprimerCodePaiementMobile(c.o.code); }},
    {"presenceServeur",
     {Droit::presenceServeurs},
     [](const Contexte& c) { parametres(c).marquerPresence(7, QDate(2024, 6, 3), true, QStringLiteral("Dodji")); }},
    {"nouveauCompte",
     {Droit::nouvelUtilisateur},
     [](const Contexte& c) {
         Utilisateur u;
         u.nom = QStringLiteral("Mensah");
         u.login = QStringLiteral("mensah");
         u.role = RoleUtilisateur::caissier;
         // The new account receives exactly the right that the permitted session holds, so its
         // creator hands out nothing they lack themselves.
         u.permissions = {codeDroit(Droit::nouvelUtilisateur)};
         parametres(c).sauvegarderUtilisateur(u, QStringLiteral("123456"));
     }},
    // The waiters' right touches only waiter accounts: none is held on the refused road. The account
    // holds no right, so the one right alone covers it.
    {"desactiverCompte",
     {Droit::modifierUtilisateur, Droit::serveurs},
     [](const Contexte& c) { parametres(c).toggleActifUtilisateur(c.o.compteSansDroit, false); }},
    {"supprimerCompte",
     {Droit::supprimerUtilisateur, Droit::serveurs},
     [](const Contexte& c) { parametres(c).supprimerUtilisateur(c.o.compteSansDroit); }},
    // Staff
    {"salarieCreer",
     {Droit::salariesCreer},
     [](const Contexte& c) {
         EmployeSaisie s;
         s.nom = QStringLiteral("Koffi");
         EmployesService(c.db, c.session).creerEmploye(s);
     }},
    {"salarieModifier",
     {Droit::salariesModifier},
     [](const Contexte& c) {
         // Only the name is set on the input; the other fields go in with their defaults, and the
         // changed name alone is enough to alter the row.
         EmployeSaisie s;
         s.nom = QStringLiteral("Mensah-Ajavon");
         EmployesService(c.db, c.session).modifierEmploye(c.o.employe, s);
     }},
    {"salarieDesactiver",
     {Droit::salariesActiver},
     [](const Contexte& c) { EmployesService(c.db, c.session).desactiverEmploye(c.o.employe, false); }},
    {"salariePrimes",
     {Droit::salariesModifier, Droit::salariesCreer},
     [](const Contexte& c) { EmployesService(c.db, c.session).definirPrimesEmploye(c.o.employe, {}); }},
    {"salairePayer",
     {Droit::salairesCreer},
     [](const Contexte& c) { SalairesService(c.db, c.session).creerPaiement(paiementSalaire(c.o.employe)); }},
    {"salaireModifier",
     {Droit::salairesModifier},
     [](const Contexte& c) {
         ModificationPaiement m;
         m.datePaiement = QDate::currentDate();
         m.modePaiement = QStringLiteral("especes");
         // Raises the base from the 60000 paid in SetUp to 65000 and keeps the period, so the
         // change lies in the amount.
         m.salaireBase = Montant::unites(65000);
         m.periode = QStringLiteral("2024-05");
         exigerVrai(SalairesService(c.db, c.session).modifierPaiement(c.o.paiementSalaire, m).succes);
     }},
    {"salaireAnnuler",
     {Droit::salairesSupprimer},
     [](const Contexte& c) {
         exigerVrai(SalairesService(c.db, c.session).annulerPaiement(c.o.paiementSalaire).succes);
     }},
    {"sanctionCreer",
     {Droit::sanctionsCreer},
     [](const Contexte& c) {
         SanctionsService(c.db, c.session)
             .creerSanction(c.o.employe, std::nullopt, Montant::unites(500), QDate(2024, 6, 3),
                            QStringLiteral("Retard"));
     }},
    {"avanceComptable",
     {Droit::avancesCreer},
     [](const Contexte& c) {
         AvancesSalaireService(c.db, c.session)
             .creerAvance(c.o.employe, Montant::unites(1000), QStringLiteral("comptable"), QDate(2024, 6, 3),
                          QStringLiteral("Loyer"), QStringLiteral("2024-06"));
     }},
    {"typePrime",
     {Droit::parametresSalaires},
     [](const Contexte& c) {
         ParametresSalairesService(c.db, c.session)
             .creerTypePrime(QStringLiteral("Assiduité"), {}, QStringLiteral("fixe"), std::nullopt, std::nullopt,
                             Montant::unites(1000));
     }},
    // Suppliers
    {"fournisseurSupprimer",
     {Droit::supprimerFournisseur},
     [](const Contexte& c) {
         FournisseurService(c.db, c.session, Horloge::systeme()).supprimerFournisseur(c.o.fournisseur);
     }},
    {"fournisseurDette",
     {Droit::compteFournisseur},
     [](const Contexte& c) {
         FournisseurService(c.db, c.session, Horloge::systeme())
             .saveTransaction(c.o.fournisseur, QStringLiteral("debit"), Montant::unites(9600),
                              QStringLiteral("Livraison"), {});
     }},
    // Stock
    {"categorie", {Droit::categories}, [](const Contexte& c) { stock(c).addCategorie(QStringLiteral("Vins")); }},
    {"venduAuPoids", {Droit::modifierProduit}, [](const Contexte& c) { stock(c).setVenduAuPoids(c.o.produit, true); }},
    {"supprimerProduit", {Droit::supprimerProduit}, [](const Contexte& c) { stock(c).supprimerProduit(c.o.produit); }},
    {"retraitDefectueux",
     {Droit::retraitDefectueux},
     [](const Contexte& c) { stock(c).saveMouvement(QStringLiteral("Cassé"), c.o.produit, qte(1)); }},
    {"inventaire",
     {Droit::inventaire},
     [](const Contexte& c) { stock(c).creerInventaire(QStringLiteral("boutique")); }},
    {"transfertMagasin",
     {Droit::transfertMagasin},
     [](const Contexte& c) {
         // Two of the ten bottles in the store room, which SetUp both stocked and switched on.
         exigerVrai(stock(c).transfererVersBoutique(QStringLiteral("2024-06-03"), {{c.o.produit, qte(2)}}).success);
     }},
    {"correctionManuelle",
     {Droit::corrections},
     [](const Contexte& c) {
         stock(c).corrigerStockManuel(QStringLiteral("boutique"), QStringLiteral("Recomptage"), c.o.produit, qte(4));
     }},
    {"reception",
     {Droit::receptionnerCommande},
     [](const Contexte& c) {
         // Names the line saved by SetUp and gives its ordered quantity, 2, at its ordered price.
         stock(c).recevoirAppro(c.o.appro, QStringLiteral("2024-06-03 10:30:00"), {},
                                {{c.o.ligneAppro, qte(2), Montant::unites(9600)}});
     }},
    {"commandeDirecte",
     {Droit::enregistrerCommande},
     [](const Contexte& c) {
         stock(c).enregistrerCommandeDirecte(QStringLiteral("2024-06-03 10:30:00"), {}, c.o.fournisseur,
                                             {{c.o.produit, qte(1), Montant::unites(9600)}}, QStringLiteral("cash"),
                                             Montant::unites(9600), false);
     }},
    {"bonDeCommande",
     {Droit::bonCommande},
     [](const Contexte& c) {
         // The same call as the one SetUp uses to prepare an order, this time with a single right
         // instead of all of them.
         stock(c).saveAppro(c.o.fournisseur, {{c.o.produit, qte(2), Montant::unites(9600)}}, QString());
     }},
};

// The last argument turns each case's name into the end of the test name, for example
// Ecritures/EcrituresSousDroit.AvecCeSeulDroitLEcritureSeFait/vente, which allows one write to be
// run alone with a filter.
INSTANTIATE_TEST_SUITE_P(Ecritures, EcrituresSousDroit, ::testing::ValuesIn(kCas),
                         [](const auto& i) { return std::string(i.param.nom); });

// A sale and a cashing go on the signed-in user's register, whatever the till would have named: here
// register 3, which no caller names; on register 4, being closed, they are refused and nothing is written.
struct CasCaisse {
    // Also used as the test name's suffix, with the same limits on characters and uniqueness as in
    // the larger table.
    const char* nom;
    std::function<void(const Contexte&)> ecrire;
};
void PrintTo(const CasCaisse& c, std::ostream* os) { *os << c.nom; }

// Reuses the prepared rows but varies the session's register instead of its rights. The user holds
// every right in both tests, so a refusal here cannot be about rights.
class CaisseDeLaSession : public BaseEcritures, public ::testing::WithParamInterface<CasCaisse> {
protected:
    void SetUp() override {
        BaseEcritures::SetUp();
        // The parent setup may have stopped on a skip, in which case there is no database ready to
        // receive the extra register.
        if (IsSkipped()) return;
        sql("INSERT INTO caisses (id, nom) VALUES (3, 'Caisse 3')");
    }
    void ecrire(const SessionUtilisateur& s) { GetParam().ecrire({db(), s, o_}); }
};

TEST_P(CaisseDeLaSession, EnregistreeSurLaCaisseDeLaSession) {
    const qint64 dernier = valeur("SELECT COALESCE(MAX(id), 0) FROM folios").toLongLong();
    // Register 3 appears in the session and nowhere in the sale or cashing data, so finding it on
    // the folio shows where the service took it from.
    const SessionDroits caisse3(kUtilisateur, toutSauf({}), false, 3);
    ASSERT_NO_THROW(ecrire(caisse3));
    // Gathers the distinct registers of the new folios into one string. GROUP_CONCAT ignores
    // nulls, so a missing register is turned into a word first: one folio on 3 and one without
    // would give two values, not \"3\". With no new folio the result is null, which fails as well.
    EXPECT_EQ(valeur("SELECT GROUP_CONCAT(DISTINCT COALESCE(caisse_id, 'aucune')) FROM folios WHERE id > :d",
                     {{"d", dernier}}),
              "3");
}

TEST_P(CaisseDeLaSession, RefuseeSurLaCaisseEnClotureDeLaSession) {
    const std::string avant = empreinte();
    // Register 4 is locked by this very user, so the test also shows that holding the lock oneself
    // does not open the register to sales.
    const SessionDroits caisse4(kUtilisateur, toutSauf({}), false, 4);
    EXPECT_THROW(ecrire(caisse4), CaisseVerrouilleeException);
    EXPECT_EQ(empreinte(), avant);
}

// Only the writes that put money on a register are listed. Each must create at least one folio, or
// the test on register 3 has nothing to read.
INSTANTIATE_TEST_SUITE_P(
    Caisses, CaisseDeLaSession,
    ::testing::Values(
        CasCaisse{"vente",
                  [](const Contexte& c) { exigerVrai(VenteService(c.db, c.session).saveVente(vente(c)).has_value()); }},
        CasCaisse{"encaisserGroupe",
                  [](const Contexte& c) {
                      exigerVrai(
                          CaisseEncaissementService(c.db, c.session).encaisserGroupe(encaissement(c)).has_value());
                  }},
        CasCaisse{"encaisser",
                  [](const Contexte& c) {
                      exigerVrai(CaisseEncaissementService(c.db, c.session)
                                     .encaisser(encaissement(c), Horloge::systeme())
                                     .id.has_value());
                  }}),
    [](const auto& i) { return std::string(i.param.nom); });

}  // namespace ecritures_droits_test
