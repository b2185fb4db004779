/*
 * Runs the settings service against a real test database and checks both what it returns and what
 * the tables hold afterwards. The tests follow three areas: the single shop record with its logo,
 * the reference lists such as registers and banks, and the user accounts with waiter attendance.
 * Most write through the service and read back with raw SQL, so that a mistake shared by a getter
 * and its setter still shows. A refused operation must throw and leave the rows as they were. In
 * the account tests the rights come from whoever is signed in on the fixture's AuthService, so the
 * sign-in has to precede the calls it should allow.
 */
#include "services/commun/droits_session.h"
#include "services/parametres/parametres_service.h"
#include "services/commun/session_absente.h"

#include "comptes_fixture.h"
#include "services/auth/auth_service.h"
#include "services/commun/database_service.h"
#include "session_de_test.h"
#include "support/environnement_test.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QScopeGuard>

#include <functional>

namespace parametres_service_test {

using comptes_test::Compte;
using comptes_test::ComptesTest;

// ---------------------------------------------------------------- shop record

class ParametresConfig : public ComptesTest {
protected:
    // Holds every right of the shop record and the reference lists.
    const SessionDeTest gestionnaire_{1, {929, 930, 902, 908, 905, 909, 917, 918, 1201}};
    // Builds a new service on each call, over the same database and session. A read that follows a
    // write therefore cannot be answered from members of the object that did the writing.
    ParametresService service() { return ParametresService(db(), gestionnaire_); }
};

// An empty table and a failed read are two different states. Both give a usable record, but only
// the failed read sets lectureEchouee, so here the flag must stay false.
TEST_F(ParametresConfig, TableVideDonneLaConfigurationVideEtRienNEstEnregistre) {
    sql("DELETE FROM boutiques");
    const ConfigCave c = service().getConfig();
    EXPECT_EQ(c, ConfigCave::_configVide());
    EXPECT_FALSE(c.lectureEchouee());
    // Nothing to update: the page must hear that the save did not happen.
    EXPECT_THROW(service().sauvegarderConfig(c.copyWith({.nom = QStringLiteral("Cave")})), ErreurMetier);
    // The refused save must not fall back to inserting a row: the record is only ever updated
    // here, and the table stays empty.
    EXPECT_EQ(compter("boutiques"), 0);
}

TEST_F(ParametresConfig, LesNullPrennentLeurDefautEtLesTextesVidesRestentVides) {
    // Mixes three kinds of stored value. NULL takes the field's default, an empty string in devise
    // is a value and stays empty, and an explicit 0 in logo_sur_tickets must read as false.
    sql("UPDATE boutiques SET nom = NULL, devise = '', logo_sur_pdf = NULL, logo_sur_tickets = 0, mobile_money_actif = "
        "NULL, "
        "format_facture = NULL, seuil_stock_minimum_defaut = NULL, affichage_stock_reserve = 'exposant' WHERE id = 1");
    const ConfigCave c = service().getConfig();
    EXPECT_EQ(c.nom, u"");
    EXPECT_EQ(c.devise, u"");
    EXPECT_TRUE(c.logoSurPdf);
    EXPECT_FALSE(c.logoSurTickets);
    EXPECT_TRUE(c.mobileMoneyActif);
    EXPECT_EQ(c.formatFacture, u"A4");
    // The NULL threshold reads as 5, not 0: a plain numeric conversion of NULL would lose the
    // default.
    EXPECT_EQ(c.seuilStockMinimumDefaut, 5);
    EXPECT_EQ(c.affichageStockReserve, u"exposant");
}

TEST_F(ParametresConfig, EnregistreToutLeRecordEtLeRelital) {
    // Starts from the stored record, so fields not named in copyWith keep what was read. The
    // fractions 7.5 and 2.5 would show a column or a conversion that keeps whole numbers only.
    ConfigCave c = service().getConfig().copyWith({.nom = QStringLiteral("Cave l'Étoile"),
                                                   .adresse = QStringLiteral("12, rue des Palmiers"),
                                                   .devise = QStringLiteral("XOF"),
                                                   .remiseActivee = true,
                                                   .remiseDefautPct = 7.5,
                                                   .magasinActif = true,
                                                   .routageCaisse = QStringLiteral("choisie"),
                                                   .affichageStockReserve = QStringLiteral("point"),
                                                   .seuilStockMinimumDefaut = 2.5,
                                                   .mobileMoneyActif = false,
                                                   .carteActif = true,
                                                   .avoirMonnaieValiditeValeur = 3,
                                                   .avoirMonnaieValiditeUnite = QStringLiteral("mois")});
    // Set on the copy directly rather than through copyWith; the save must take it all the same.
    c.caissierUniqueActif = true;
    ASSERT_NO_THROW(service().sauvegarderConfig(c));
    // Compares whole records, so a field dropped on the way in or on the way out shows up as soon
    // as its value differs from what the row held.
    EXPECT_EQ(service().getConfig(), c);
    // The round trip alone would still pass if reading and writing swapped these two columns. They
    // hold opposite values, 1 and 0, so the raw row settles it.
    EXPECT_EQ(valeur("SELECT carte_actif FROM boutiques WHERE id = 1"), u"1");
    EXPECT_EQ(valeur("SELECT mobile_money_actif FROM boutiques WHERE id = 1"), u"0");
}

// A save writes the whole record back, not just the field that changed. Every column the page does
// not show must therefore survive the path from getConfig through copyWith to sauvegarderConfig;
// one that getConfig did not load would come back as its default.
TEST_F(ParametresConfig, UnRecordIssuDeCopyWithGardeLesChampsQueLaPageNeMontrePas) {
    sql("UPDATE boutiques SET taux_tva = 18, mentions_legales = 'Mentions', regime_fiscal = 'RSI', "
        "entete_facture = 'Dépôt agréé', format_facture = 'A5', signataire = 'La gérante', "
        "logo_data = 'AAAA', sauvegarde_poste_maitre = 'poste-1' WHERE id = 1");
    ASSERT_NO_THROW(service().sauvegarderConfig(service().getConfig().copyWith({.ville = QStringLiteral("Kara")})));
    // Reads the raw row instead of calling getConfig, so a column that was overwritten cannot be
    // hidden by a default applied on reading.
    const DbLigne l = sql("SELECT * FROM boutiques WHERE id = 1").lignes.first();
    EXPECT_EQ(l.texte("ville"), u"Kara");
    EXPECT_EQ(l.reel("taux_tva"), 18);
    EXPECT_EQ(l.texte("mentions_legales"), u"Mentions");
    EXPECT_EQ(l.texte("regime_fiscal"), u"RSI");
    EXPECT_EQ(l.texte("entete_facture"), u"Dépôt agréé");
    EXPECT_EQ(l.texte("format_facture"), u"A5");
    EXPECT_EQ(l.texte("signataire"), u"La gérante");
    EXPECT_EQ(l.texte("logo_data"), u"AAAA");
    EXPECT_EQ(l.texte("sauvegarde_poste_maitre"), u"poste-1");
}

// getConfig does not throw when its query fails: it returns defaults and marks them with
// lectureEchouee. The mark has to follow the record through later edits, because saving those
// defaults would replace the shop's real name and currency.
TEST_F(ParametresConfig, UneLectureEchoueeSeVoitEtNEstJamaisEnregistree) {
    sql("UPDATE boutiques SET nom = 'Cave du Port', devise = 'XOF' WHERE id = 1");
    // Renaming the table makes the query fail while the row stays intact, so the end of the test
    // can prove that nothing was overwritten.
    sql("RENAME TABLE boutiques TO boutiques_cachee");
    ConfigCave lue;
    {
        // The guard puts the table back at the closing brace, before the save is tried. The
        // refusal below then comes from the mark on the record and not from a table that cannot be
        // found. It also runs if the read throws.
        const auto retour = qScopeGuard([this] { sql("RENAME TABLE boutiques_cachee TO boutiques"); });
        lue = service().getConfig();
    }
    EXPECT_TRUE(lue.lectureEchouee());
    // The record carries a default name in place of 'Cave du Port', which is exactly what a save
    // would have written over the row.
    EXPECT_EQ(lue.nom, u"TOLVANE");
    // The page's edits on top of a failed read are refused too: they would carry the defaults.
    ConfigCave modifiee = lue.copyWith({.ville = QStringLiteral("Kara")});
    modifiee.caissierUniqueActif = true;
    // Neither copyWith nor the direct assignment to a field clears the mark.
    EXPECT_TRUE(modifiee.lectureEchouee());
    EXPECT_THROW(service().sauvegarderConfig(modifiee), ErreurMetier);
    // CONCAT gives NULL as soon as one part is NULL, so the town that was never written is turned
    // into '-' to keep the other two parts readable.
    EXPECT_EQ(valeur("SELECT CONCAT(nom, '/', devise, '/', COALESCE(ville, '-')) FROM boutiques WHERE id = 1"),
              u"Cave du Port/XOF/-");
}

TEST_F(ParametresConfig, LogoEnBase64JusquADeuxMegaOctets) {
    // An old path is stored first so that the test can see the upload clear logo_url: afterwards
    // the row has one source for the logo, the encoded data.
    sql("UPDATE boutiques SET logo_url = '/ancien/logo.png' WHERE id = 1");
    // Only the eight signature bytes of a PNG, with no picture behind them. The upload must encode
    // the bytes as they come, and the returned text must equal the stored one.
    const QByteArray image("\x89PNG\r\n\x1a\n", 8);
    const QString stocke = service().uploadLogo(image);
    EXPECT_EQ(stocke, QString::fromLatin1(image.toBase64()));
    EXPECT_EQ(valeur("SELECT logo_data FROM boutiques WHERE id = 1"), stocke);
    EXPECT_EQ(compter("boutiques", "logo_url IS NULL"), 1);

    // The limit applies to the raw bytes, not to the longer Base64 text, and is inclusive: exactly
    // kTailleMaxLogo bytes pass, one more is refused, and so is an empty array.
    const QByteArray limite(ParametresService::kTailleMaxLogo, 'x');
    EXPECT_NO_THROW(service().uploadLogo(limite));
    EXPECT_THROW(service().uploadLogo(limite + 'x'), ErreurMetier);
    EXPECT_THROW(service().uploadLogo({}), ErreurMetier);
    // Base64 writes 4 characters for each group of 3 bytes, the last group padded. The 8 bytes
    // above give 4 * ((8 + 2) / 3) = 12. Measured after the two refusals, the length also shows
    // that the logo at the limit is still stored.
    EXPECT_EQ(valeur("SELECT LENGTH(logo_data) FROM boutiques WHERE id = 1").toLongLong(),
              4 * ((limite.size() + 2) / 3));
}

// Sets up the cases of logo removal: a real file on disk, a row that points to it, and a check
// that both logo columns are NULL afterwards. Whether the file goes depends on where it lies; the
// columns are cleared in every case.
class ParametresSuppressionLogo : public ParametresConfig {
protected:
    // Writes a real 4 by 4 PNG and returns its path. mkpath creates missing parent folders and
    // accepts a folder that already exists.
    QString fichier(const QString& dossier) {
        QDir().mkpath(dossier);
        const QString chemin = dossier + QStringLiteral("/logo.png");
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(Qt::green);
        image.save(chemin, "PNG");
        return chemin;
    }
    // Fills both columns anew before each removal, so columns left NULL by an earlier case cannot
    // make the next check pass.
    void avecUrl(const QString& url) {
        sql("UPDATE boutiques SET logo_url = :u, logo_data = 'AAAA' WHERE id = 1", {{"u", url}});
    }
    void colonnesVidees() { EXPECT_EQ(compter("boutiques", "logo_url IS NULL AND logo_data IS NULL"), 1); }
};

TEST_F(ParametresSuppressionLogo, SupprimeLeFichierDuDossierDeLApplication) {
    const QString local = fichier(racine::chemin(QStringLiteral("config/images")));
    avecUrl(local);
    EXPECT_NO_THROW(service().supprimerLogo());
    EXPECT_FALSE(QFile::exists(local));
    colonnesVidees();
}

// Removal drops the shop's reference to the logo, but deletes a file only inside the application's
// folder. For anything else the call still succeeds and the columns are emptied, while the file
// stays.
TEST_F(ParametresSuppressionLogo, NeToucheAUnFichierHorsDuDossierNiAUneAdresseWeb) {
    const QString dehors = fichier(testsupport::dossierTemporaire() + QStringLiteral("/ailleurs"));
    avecUrl(dehors);
    EXPECT_NO_THROW(service().supprimerLogo());
    EXPECT_TRUE(QFile::exists(dehors));
    colonnesVidees();

    // A path that climbs out of the root by "..".
    avecUrl(racine::dossier() + QStringLiteral("/../ailleurs/logo.png"));
    EXPECT_NO_THROW(service().supprimerLogo());
    EXPECT_TRUE(QFile::exists(dehors));
    colonnesVidees();

    // Two values with nothing to delete: a web address, and a path inside the root where no file
    // exists. Neither may make the removal fail.
    for (const QString& url :
         {QStringLiteral("https://exemple.test/logo.png"), racine::chemin(QStringLiteral("config/absent.png"))}) {
        avecUrl(url);
        EXPECT_NO_THROW(service().supprimerLogo()) << url.toStdString();
        colonnesVidees();
    }
}

// NULL and the empty string both mean that no master workstation is chosen, and the getter returns
// no value for either.
TEST_F(ParametresConfig, PosteMaitreDeSauvegarde) {
    EXPECT_FALSE(service().getPosteMaitreSauvegarde());
    sql("UPDATE boutiques SET sauvegarde_poste_maitre = '' WHERE id = 1");
    EXPECT_FALSE(service().getPosteMaitreSauvegarde());
    ASSERT_NO_THROW(service().definirPosteMaitreSauvegarde(QStringLiteral("serveur-cave")));
    EXPECT_EQ(service().getPosteMaitreSauvegarde(), QStringLiteral("serveur-cave"));
    // Without a shop row the setter throws, since it has nothing to update and must not pretend to
    // have saved. The getter simply reports no workstation.
    sql("DELETE FROM boutiques");
    EXPECT_THROW(service().definirPosteMaitreSauvegarde(QStringLiteral("autre")), ErreurMetier);
    EXPECT_FALSE(service().getPosteMaitreSauvegarde());
}

// ---------------------------------------------------------------- reference lists

using ParametresListes = ParametresConfig;

TEST_F(ParametresListes, CaissesToutesOuActivesParNom) {
    // Id 0 asks for an insert. The names go in out of alphabetical order, so the sorted list read
    // below cannot be mere insertion order.
    for (const char* n : {"Terrasse", "Bar", "Comptoir"})
        ASSERT_NO_THROW(service().sauvegarderCaisse({0, QString::fromUtf8(n), true}));
    const qint64 terrasse = valeur("SELECT id FROM caisses WHERE nom = 'Terrasse'").toLongLong();
    ASSERT_NO_THROW(service().toggleActifCaisse(terrasse, false));
    auto noms = [](const QList<Caisse>& l) {
        QStringList n;
        for (const Caisse& c : l) n << c.nom;
        return n.join(u',');
    };
    EXPECT_EQ(noms(service().getCaisses()), u"Bar,Comptoir,Terrasse");
    // With true the list keeps only active registers; the default also returns the one just
    // switched off, which a settings page needs to switch it on again.
    EXPECT_EQ(noms(service().getCaisses(true)), u"Bar,Comptoir");

    // A non-zero id updates the row instead of adding one: the count stays at 3, and the same save
    // renames the register and makes it active again, giving 'Jardin1'.
    ASSERT_NO_THROW(service().sauvegarderCaisse({terrasse, QStringLiteral("Jardin"), true}));
    EXPECT_EQ(compter("caisses"), 3);
    EXPECT_EQ(valeur("SELECT CONCAT(nom, actif) FROM caisses WHERE id = :id", {{"id", terrasse}}), u"Jardin1");
}

// The lists a settings page shows or a drop-down offers throw when their read fails: an empty list
// would claim the shop has no packaging, bank, account, mobile code or waiter.
TEST_F(ParametresListes, UneLectureEchoueeLeveAuLieuDeRendreRien) {
    // Pairs each table with the reader that depends on it. To cover another list, add a line here;
    // the reader has to be callable on a const service.
    const struct {
        const char* table;
        std::function<void(const ParametresService&)> lire;
    } cas[] = {
        {"emballages", [](const ParametresService& s) { s.getEmballages(); }},
        {"banques", [](const ParametresService& s) { s.getBanques(); }},
        {"comptes_bancaires", [](const ParametresService& s) { s.getComptesBancaires(); }},
        {"codes_paiement_mobile", [](const ParametresService& s) { s.getCodesPaiementMobile(); }},
        {"utilisateurs", [](const ParametresService& s) { s.getServeurs(); }},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.table);
        const QString table = QString::fromLatin1(c.table);
        // A table name cannot be bound as a parameter, so it is put into the text. QString::arg
        // replaces both occurrences of %1 at once.
        sql(QStringLiteral("RENAME TABLE %1 TO %1_de_cote").arg(table));
        // Runs at the end of each pass, so only one table is missing at a time and a failure can
        // be tied to the table named in the trace. It captures table by reference, which works
        // because table is declared first and destroyed last.
        const auto remettre = qScopeGuard([&] { sql(QStringLiteral("RENAME TABLE %1_de_cote TO %1").arg(table)); });
        EXPECT_THROW(c.lire(service()), DbErreur);
    }
}

// 250050 centimes is 2500.50: an amount cut to whole units on its way to the database or back
// would no longer be equal.
TEST_F(ParametresListes, EmballagesAvecValeurExacte) {
    Emballage e;
    e.nom = QStringLiteral("Casier 24");
    e.valeur = Montant::centimes(250050);
    e.livrable = false;
    ASSERT_NO_THROW(service().sauvegarderEmballage(e));
    // Written by raw SQL to get a NULL in livrable, which must read as true. The first item's
    // explicit false must not be caught by the same default. The inactive row also has to be
    // listed.
    sql("INSERT INTO emballages (nom, type, valeur, actif, livrable) VALUES ('Palette', 'palette', 0, 0, NULL)");
    const QList<Emballage> l = service().getEmballages();
    ASSERT_EQ(l.size(), 2);
    EXPECT_EQ(l[0].nom, u"Casier 24");
    EXPECT_EQ(l[0].valeur, Montant::centimes(250050));
    EXPECT_FALSE(l[0].livrable);
    EXPECT_EQ(l[1].type, u"palette");
    EXPECT_FALSE(l[1].actif);
    EXPECT_TRUE(l[1].livrable);

    // The copy keeps the id it was read with, so this save is an update, and the whole record is
    // compared after it.
    Emballage m = l[0];
    m.type = QStringLiteral("palette");
    m.livrable = true;
    ASSERT_NO_THROW(service().sauvegarderEmballage(m));
    EXPECT_EQ(service().getEmballages()[0], m);
    ASSERT_NO_THROW(service().supprimerEmballage(m.id));
    EXPECT_EQ(compter("emballages"), 1);
}

// Both banks have an account titled 'Courant', so a delete that matched on the title instead of
// the bank's id would take the wrong one too. Of four accounts, the three of the first bank go and
// one remains.
TEST_F(ParametresListes, SupprimerUneBanqueEmporteSesComptesEtSeulementEux) {
    ASSERT_NO_THROW(service().sauvegarderBanque({0, QStringLiteral("Ecobank"), true}));
    ASSERT_NO_THROW(service().sauvegarderBanque({0, QStringLiteral("Orabank"), true}));
    const qint64 eco = valeur("SELECT id FROM banques WHERE nom = 'Ecobank'").toLongLong();
    const qint64 ora = valeur("SELECT id FROM banques WHERE nom = 'Orabank'").toLongLong();
    for (const char* i : {"Courant", "Épargne", "Salaires"})
        ASSERT_NO_THROW(
            service().sauvegarderCompteBancaire({0, eco, QString::fromUtf8(i), QStringLiteral("TG001"), true}));
    ASSERT_NO_THROW(
        service().sauvegarderCompteBancaire({0, ora, QStringLiteral("Courant"), QStringLiteral("TG002"), true}));

    ASSERT_NO_THROW(service().supprimerBanque(eco));
    EXPECT_EQ(compter("comptes_bancaires", "banque_id = :b", {{"b", eco}}), 0);
    EXPECT_EQ(compter("banques"), 1);
    const QList<CompteBancaire> restants = service().getComptesBancaires();
    ASSERT_EQ(restants.size(), 1);
    EXPECT_EQ(restants[0].banqueId, ora);
}

// Removing a bank with its accounts is all or nothing. When the server refuses the bank, whatever
// the same call did to its accounts must be undone, otherwise the bank would remain with its
// accounts lost.
TEST_F(ParametresListes, UneSuppressionDeBanqueRefuseeGardeSesComptes) {
    ASSERT_NO_THROW(service().sauvegarderBanque({0, QStringLiteral("Ecobank"), true}));
    const qint64 eco = valeur("SELECT id FROM banques").toLongLong();
    ASSERT_NO_THROW(
        service().sauvegarderCompteBancaire({0, eco, QStringLiteral("Courant"), QStringLiteral("TG001"), true}));
    // A deposit of another area still names the bank: the server refuses the bank's delete.
    sql("CREATE TABLE essai_depot (banque_id INT NOT NULL, FOREIGN KEY (banque_id) REFERENCES banques (id)) "
        "ENGINE=InnoDB");
    // With this row in place the foreign key has something to protect; an empty referencing table
    // would let the delete through.
    sql("INSERT INTO essai_depot VALUES (:b)", {{"b", eco}});
    EXPECT_THROW(service().supprimerBanque(eco), DbErreur);
    // Dropped before the counts so that the additional foreign key does not stay in the schema and
    // block deletes in later tests.
    sql("DROP TABLE essai_depot");
    EXPECT_EQ(compter("banques"), 1);
    EXPECT_EQ(compter("comptes_bancaires"), 1);
}

// The bank of an account is fixed when it is created. A later save that carries another banqueId
// does not fail: the title and the active state are stored, and the bank is left as it was.
TEST_F(ParametresListes, UnCompteModifieResteDansSaBanque) {
    ASSERT_NO_THROW(service().sauvegarderBanque({0, QStringLiteral("A"), true}));
    ASSERT_NO_THROW(service().sauvegarderBanque({0, QStringLiteral("B"), true}));
    const qint64 a = valeur("SELECT id FROM banques WHERE nom = 'A'").toLongLong();
    const qint64 b = valeur("SELECT id FROM banques WHERE nom = 'B'").toLongLong();
    ASSERT_NO_THROW(service().sauvegarderCompteBancaire({0, a, QStringLiteral("Courant"), QStringLiteral("1"), true}));
    CompteBancaire c = service().getComptesBancaires().first();
    c.banqueId = b;
    c.intitule = QStringLiteral("Principal");
    c.actif = false;
    ASSERT_NO_THROW(service().sauvegarderCompteBancaire(c));
    const CompteBancaire lu = service().getComptesBancaires().first();
    EXPECT_EQ(lu.banqueId, a);
    EXPECT_EQ(lu.intitule, u"Principal");
    EXPECT_FALSE(lu.actif);
}

TEST_F(ParametresListes, CodesDePaiementMobile) {
    ASSERT_NO_THROW(service().sauvegarderCodePaiementMobile(
        {0, QStringLiteral("T-Money"), QStringLiteral("*145#"), QStringLiteral("Cave du Port"), true}));
    ASSERT_NO_THROW(service().sauvegarderCodePaiementMobile(
        {0, QStringLiteral("Flooz"), QStringLiteral("99 00 11 22"), QStringLiteral("A. Mensah"), false}));
    // The code saved second comes back first, so the list does not follow the order of saving. It
    // also includes the inactive one.
    QList<CodePaiementMobile> l = service().getCodesPaiementMobile();
    ASSERT_EQ(l.size(), 2);
    EXPECT_EQ(l[0].libelle, u"Flooz");
    EXPECT_FALSE(l[0].actif);
    // Changes only the code, not the label, so the entry is expected at the same index when the
    // list is read again.
    l[1].code = QStringLiteral("*155#");
    ASSERT_NO_THROW(service().sauvegarderCodePaiementMobile(l[1]));
    EXPECT_EQ(service().getCodesPaiementMobile()[1], l[1]);
    ASSERT_NO_THROW(service().supprimerCodePaiementMobile(l[0].id));
    EXPECT_EQ(compter("codes_paiement_mobile"), 1);
}

// ---------------------------------------------------------------- accounts

class ParametresComptes : public ComptesTest {
protected:
    // A skip in the base SetUp only leaves that function, not this one. Without the IsSkipped test
    // the service would be built on a database that may not be ready.
    void SetUp() override {
        ComptesTest::SetUp();
        if (IsSkipped()) return;
        auth_ = std::make_unique<AuthService>(db());
    }
    // The AuthService itself serves as the session, so a sign-in on auth_ changes what the next
    // service() call may do.
    ParametresService service() { return ParametresService(db(), *auth_); }
    QString motDePasseStocke(qint64 id) {
        return valeur("SELECT mot_de_passe FROM utilisateurs WHERE id = :id", {{"id", id}});
    }
    // Leaves the id unset, which makes a save create an account. Tests that aim at an existing
    // account set the id themselves.
    Utilisateur nouveau(const QString& login, RoleUtilisateur role) {
        Utilisateur u;
        u.nom = QStringLiteral("Agbeko");
        u.prenom = QStringLiteral("Kofi");
        u.login = login;
        u.role = role;
        return u;
    }

    // Created anew for each test, which therefore starts with nobody signed in.
    std::unique_ptr<AuthService> auth_;
};

// The general list leaves out waiters and the super_admin and sorts by name. Waiters have their
// own lists: w1 and w2 in the full one, only w2 among the active. Nobody is signed in here, so
// these reads ask for no right.
TEST_F(ParametresComptes, ListesDesComptesEtDesServeurs) {
    creerCompte({.login = "z", .role = "caissier", .nom = "Zinsou", .prenom = "Ali"});
    creerCompte({.login = "a", .role = "gerant", .nom = "Adjo", .prenom = "Bea"});
    creerCompte({.login = "s", .role = "super_admin", .nom = "Support"});
    creerCompte({.login = "w1", .role = "serveur", .actif = false, .nom = "Wou"});
    creerCompte({.login = "w2", .role = "serveur", .nom = "Dodji"});
    QStringList logins;
    for (const Utilisateur& u : service().getUtilisateurs()) logins << u.login;
    EXPECT_EQ(logins.join(u','), u"a,admin,z");  // "Adjo" < "Administrateur" < "Zinsou"
    EXPECT_EQ(service().getServeurs().size(), 2);
    ASSERT_EQ(service().getServeursActifs().size(), 1);
    EXPECT_EQ(service().getServeursActifs()[0].login, u"w2");
}

// A new account needs a password: no value and an empty string are both refused, and neither
// attempt leaves a row behind.
TEST_F(ParametresComptes, NouveauCompteAvecMotDePasseHache) {
    connecterComme(*auth_, QStringLiteral("admin"));
    EXPECT_THROW(service().sauvegarderUtilisateur(nouveau("kofi", RoleUtilisateur::caissier), std::nullopt),
                 ErreurMetier);
    EXPECT_THROW(service().sauvegarderUtilisateur(nouveau("kofi", RoleUtilisateur::caissier), QString()), ErreurMetier);
    EXPECT_EQ(compter("utilisateurs", "login = 'kofi'"), 0);

    Utilisateur u = nouveau("kofi", RoleUtilisateur::caissier);
    u.caisseId = 3;
    u.permissions = {1, 101, 11};
    ASSERT_NO_THROW(service().sauvegarderUtilisateur(u, QStringLiteral("123456")));
    const DbLigne l = sql("SELECT * FROM utilisateurs WHERE login = 'kofi'").lignes.first();
    // The prefix names the bcrypt variant 2a with cost 10. The salt makes each hash different, so
    // the password is checked with verifier and not by comparing hashes.
    EXPECT_TRUE(l.texte("mot_de_passe").startsWith(QLatin1String("$2a$10$")));
    EXPECT_TRUE(bcrypt::verifier(QStringLiteral("123456"), l.texte("mot_de_passe")));
    // Rights are stored as a JSON array without spaces, and not in numeric order: 101 stands
    // before 11.
    EXPECT_EQ(l.texte("permissions"), u"[1,101,11]");
    EXPECT_EQ(l.texte("role"), u"caissier");
    EXPECT_EQ(l.entier("caisse_id"), 3);
    EXPECT_EQ(l.texte("actif"), u"1");
    EXPECT_EQ(l.entier("tentatives_echouees"), 0);
}

// For an existing account, no value and an empty string both mean "keep the password", where a new
// account would be refused. The other fields are saved all the same.
TEST_F(ParametresComptes, UnMotDePasseVideGardeLeHashStocke) {
    connecterComme(*auth_, QStringLiteral("admin"));
    const qint64 id = creerCompte({.login = "ama"});
    const QString avant = motDePasseStocke(id);
    // Loads the record from the row so that it carries the existing id, and the save becomes an
    // update.
    Utilisateur u =
        Utilisateur::fromJson(sql("SELECT * FROM utilisateurs WHERE id = :id", {{"id", id}}).lignes.first());
    u.nom = QStringLiteral("Mensah-Adjo");
    // An unset register has to be written as NULL; skipping the column would leave an earlier
    // register in place.
    u.caisseId.reset();
    for (const std::optional<QString>& mdp : {std::optional<QString>(), std::optional<QString>(QString())})
        ASSERT_NO_THROW(service().sauvegarderUtilisateur(u, mdp));
    EXPECT_EQ(motDePasseStocke(id), avant);
    EXPECT_EQ(valeur("SELECT nom FROM utilisateurs WHERE id = :id", {{"id", id}}), u"Mensah-Adjo");
    EXPECT_EQ(compter("utilisateurs", "id = :id AND caisse_id IS NULL", {{"id", id}}), 1);

    ASSERT_NO_THROW(service().sauvegarderUtilisateur(u, QStringLiteral("nouveau-77")));
    EXPECT_TRUE(bcrypt::verifier(QStringLiteral("nouveau-77"), motDePasseStocke(id)));
}

TEST_F(ParametresComptes, SansLesDroitsRienNEstEcrit) {
    const qint64 cible = creerCompte({.login = "ama"});
    // Nobody signed in.
    EXPECT_THROW(service().sauvegarderUtilisateur(nouveau("x", RoleUtilisateur::admin), QStringLiteral("123456")),
                 DroitRefuseException);
    // Covers a caller with no session object at all: sessionOuAbsente turns the null pointer into
    // a session that is refused like a signed-out one.
    EXPECT_THROW(ParametresService(db(), sessionOuAbsente(nullptr)).toggleActifUtilisateur(cible, false),
                 DroitRefuseException);
    // A cashier's defaults hold none of 910, 914-916.
    connecterComme(*auth_, QStringLiteral("caissier"));
    EXPECT_THROW(service().sauvegarderUtilisateur(nouveau("x", RoleUtilisateur::serveur), QStringLiteral("123456")),
                 DroitRefuseException);
    EXPECT_THROW(service().toggleActifUtilisateur(cible, false), DroitRefuseException);
    EXPECT_THROW(service().supprimerUtilisateur(cible), DroitRefuseException);
    EXPECT_THROW(service().convertirUtilisateur(cible, RoleUtilisateur::gerant, std::nullopt, {}),
                 DroitRefuseException);
    // The exceptions alone do not prove that the check came first. These counts show that no
    // account was created and that the target is still active.
    EXPECT_EQ(compter("utilisateurs", "login = 'x'"), 0);
    EXPECT_EQ(compter("utilisateurs", "id = :id AND actif = 1", {{"id", cible}}), 1);
}

// Right 910 opens waiter accounts only. Two roles matter on a save: the one in the record
// submitted, and the one stored for that id.
TEST_F(ParametresComptes, LeDroitServeursNeToucheQuAuxComptesDeServeurs) {
    connecterComme(*auth_, QStringLiteral("gerant"), QStringLiteral("[9,910]"));
    ASSERT_NO_THROW(
        service().sauvegarderUtilisateur(nouveau("dodji", RoleUtilisateur::serveur), QStringLiteral("123456")));
    EXPECT_THROW(service().sauvegarderUtilisateur(nouveau("chef", RoleUtilisateur::gerant), QStringLiteral("123456")),
                 DroitRefuseException);

    // The administrator's id under a waiter record: the guard keeps the account as it was.
    const QString hashAdmin = motDePasseStocke(1);
    // The record says serveur, which right 910 covers, so looking at the record alone would let it
    // through. The stored role of id 1 has to decide.
    Utilisateur pirate = nouveau("admin", RoleUtilisateur::serveur);
    pirate.id = 1;
    EXPECT_THROW(service().sauvegarderUtilisateur(pirate, QStringLiteral("pris")), ErreurMetier);
    EXPECT_THROW(service().toggleActifUtilisateur(1, false), ErreurMetier);
    EXPECT_THROW(service().supprimerUtilisateur(1), ErreurMetier);
    // Hash, role and active flag are all compared, since a partial write could change one and
    // leave the others.
    EXPECT_EQ(motDePasseStocke(1), hashAdmin);
    EXPECT_EQ(valeur("SELECT CONCAT(role, actif) FROM utilisateurs WHERE id = 1"), u"admin1");

    const qint64 dodji = valeur("SELECT id FROM utilisateurs WHERE login = 'dodji'").toLongLong();
    EXPECT_NO_THROW(service().toggleActifUtilisateur(dodji, false));
    EXPECT_NO_THROW(service().supprimerUtilisateur(dodji));
    EXPECT_EQ(compter("utilisateurs", "login = 'dodji'"), 0);
}

// Holding every account right is not enough here: administrators cannot be deleted, and the
// super_admin can be neither deleted, switched off nor edited.
TEST_F(ParametresComptes, UnAdministrateurEtLeSupportNeSontNiSupprimesNiModifies) {
    connecterComme(*auth_, QStringLiteral("admin"));
    const qint64 support = creerCompte({.login = "support", .role = "super_admin"});
    const qint64 gerant = creerCompte({.login = "chef", .role = "gerant"});
    EXPECT_THROW(service().supprimerUtilisateur(1), ErreurMetier);
    EXPECT_THROW(service().supprimerUtilisateur(support), ErreurMetier);
    EXPECT_THROW(service().toggleActifUtilisateur(support, false), ErreurMetier);
    // Submits the support account's id with an ordinary role, so the refusal has to rest on the
    // role in the database.
    Utilisateur u = nouveau("support", RoleUtilisateur::caissier);
    u.id = support;
    EXPECT_THROW(service().sauvegarderUtilisateur(u, std::nullopt), ErreurMetier);
    EXPECT_EQ(valeur("SELECT CONCAT(role, actif) FROM utilisateurs WHERE id = :id", {{"id", support}}),
              u"super_admin1");
    // Unlike the super_admin, an administrator's account accepts the call that sets its active
    // state.
    EXPECT_NO_THROW(service().toggleActifUtilisateur(1, true));
    EXPECT_NO_THROW(service().supprimerUtilisateur(gerant));
    // A delete that finds no row is reported as an error rather than passing for a success.
    EXPECT_THROW(service().supprimerUtilisateur(gerant), ErreurMetier);  // already gone
}

TEST_F(ParametresComptes, ConversionDUnServeurSeulement) {
    connecterComme(*auth_, QStringLiteral("admin"));
    const qint64 w1 = creerCompte({.login = "w1", .role = "serveur", .caisseId = 2});
    const qint64 w2 = creerCompte({.login = "w2", .role = "serveur"});
    const qint64 caissier = creerCompte({.login = "c", .role = "caissier", .caisseId = 2});

    // Neither the old register 2 nor the 3 passed in survives: a manager with rights 1 and 10 gets
    // NULL. COALESCE makes that visible, since CONCAT would otherwise return NULL as a whole.
    ASSERT_NO_THROW(service().convertirUtilisateur(w1, RoleUtilisateur::gerant, 3, {1, 10}));
    EXPECT_EQ(
        valeur(
            "SELECT CONCAT(role, '/', COALESCE(caisse_id, 'NULL'), '/', permissions) FROM utilisateurs WHERE id = :id",
            {{"id", w1}}),
        u"gerant/NULL/[1,10]");
    // A cashier keeps the register given even without rights, and an empty list is stored as '[]',
    // not as NULL.
    ASSERT_NO_THROW(service().convertirUtilisateur(w2, RoleUtilisateur::caissier, 3, {}));
    EXPECT_EQ(
        valeur("SELECT CONCAT(role, '/', caisse_id, '/', permissions) FROM utilisateurs WHERE id = :id", {{"id", w2}}),
        u"caissier/3/[]");
    // A manager who may sell keeps the register given.
    const qint64 w3 = creerCompte({.login = "w3", .role = "serveur"});
    // Same role and register as for w1; right 101 in the list is what keeps the 3.
    ASSERT_NO_THROW(service().convertirUtilisateur(w3, RoleUtilisateur::gerant, 3, {1, 101}));
    EXPECT_EQ(
        valeur("SELECT CONCAT(role, '/', COALESCE(caisse_id, 'NULL')) FROM utilisateurs WHERE id = :id", {{"id", w3}}),
        u"gerant/3");
    // Not a waiter (any more): nothing changes and the page hears it.
    EXPECT_THROW(service().convertirUtilisateur(caissier, RoleUtilisateur::admin, std::nullopt, {}), ErreurMetier);
    // w1 became a manager above, so a second conversion is refused just like that of the cashier.
    EXPECT_THROW(service().convertirUtilisateur(w1, RoleUtilisateur::admin, std::nullopt, {}), ErreurMetier);
    EXPECT_EQ(valeur("SELECT role FROM utilisateurs WHERE id = :id", {{"id", caissier}}), u"caissier");
    EXPECT_EQ(valeur("SELECT role FROM utilisateurs WHERE id = :id", {{"id", w1}}), u"gerant");
}

// Marking the same waiter twice on one day updates the row instead of adding another. The second
// mark replaces the presence, the author and the time, but keeps the waiter's name cached by the
// first.
TEST_F(ParametresComptes, PresenceDesServeursUneLigneParJour) {
    const QDate jour(2024, 3, 5);
    SessionDeTest kofi(1, {113});
    kofi.nom = QStringLiteral("Kofi Agbeko");
    // A session without a name: the author's cached name must become NULL, not keep the name of
    // the user who marked first.
    SessionDeTest ama(2, {113});
    ama.nom.clear();
    ASSERT_NO_THROW(ParametresService(db(), kofi).marquerPresence(7, jour, true, QStringLiteral("Dodji")));
    // Sets the time far back. Both marks could fall within the same second, and the test could not
    // tell whether the second one renewed it.
    sql("UPDATE serveurs_presence SET marque_le = '2024-03-05 08:00:00'");
    ASSERT_NO_THROW(ParametresService(db(), ama).marquerPresence(7, jour, false, QStringLiteral("Dodji Renommé")));
    ASSERT_NO_THROW(ParametresService(db(), ama).marquerPresence(8, jour, true, QString()));
    // Always in the signed-in user's name, who must hold the right.
    const SessionDeTest sansDroit(1, {101});
    EXPECT_THROW(ParametresService(db(), sansDroit).marquerPresence(9, jour, true, QString()), DroitRefuseException);

    EXPECT_EQ(compter("serveurs_presence", "serveur_id = 7"), 1);
    const DbLigne l = sql("SELECT * FROM serveurs_presence WHERE serveur_id = 7").lignes.first();
    EXPECT_EQ(l.texte("serveur_nom_cache"), u"Dodji");
    EXPECT_EQ(l.texte("present"), u"0");
    EXPECT_EQ(l.entier("marque_par"), 2);
    EXPECT_TRUE(l.estNull("marque_par_nom_cache"));
    EXPECT_NE(l.texte("marque_le"), u"2024-03-05 08:00:00");
    EXPECT_EQ(l.texte("date"), u"2024-03-05");
    EXPECT_EQ(compter("serveurs_presence", "serveur_id = 8 AND serveur_nom_cache IS NULL"), 1);

    // Only 8 is present: 7 was changed to absent by the second mark, and the mark for 9 was
    // refused.
    EXPECT_EQ(service().getPresenceDuJour(jour), QSet<qint64>{8});
    EXPECT_TRUE(service().getPresenceDuJour(jour.addDays(1)).isEmpty());
}

// Month and day are padded to two digits and the year to four, so year 999 gives "0999". The
// function is static and needs no database, hence a plain TEST.
TEST(ParametresDate, IsoDateSurQuatreEtDeuxChiffres) {
    EXPECT_EQ(ParametresService::_isoDate(QDate(2024, 3, 5)), u"2024-03-05");
    EXPECT_EQ(ParametresService::_isoDate(QDate(999, 12, 31)), u"0999-12-31");
}

}  // namespace parametres_service_test
