// The five lists written to CSV over the test server.

#include "echanges_fixture.h"

#include "platform/journal.h"
#include "services/caisse/caisse_service.h"

#include <gtest/gtest.h>

using namespace testsupport;

namespace {

class Export : public EchangesTest {
protected:
    // The final newline leaves an empty last element, removed here so that the size is the header
    // plus the rows. The cut is made at each LF, even inside quotes, so this suits rows whose
    // fields hold no line break.
    QStringList lignesFichier(const QString& chemin) {
        QString t = QString::fromUtf8(lire(chemin));
        if (t.startsWith(QChar(0xFEFF))) t.remove(0, 1);
        QStringList l = t.split(QLatin1Char('\n'));
        if (!l.isEmpty() && l.last().isEmpty()) l.removeLast();
        return l;
    }
};

// The first supplier gathers the CSV cases: a semicolon, a quote or a line break puts the field in
// quotes, inner quotes are doubled, and the spaces around " Rue 1 " are trimmed. NULL and empty
// text both give an empty field. Aqua comes first despite its higher id.
TEST_F(Export, FournisseursOctetParOctet) {
    sql("INSERT INTO fournisseurs (id, nom, contact, telephone, email, adresse, notes, solde_credit, actif) VALUES "
        "(1, 'Brasserie; SA', 'Jean', NULL, 'b@x.sn', ' Rue 1 ', 'Livre le \"lundi\"\nappeler avant', 150000.50, 1),"
        "(2, 'Aqua', '', '77', NULL, NULL, NULL, 0, 0)");
    const auto chemin = exporteur().exporterFournisseurs();
    ASSERT_TRUE(chemin);
    EXPECT_EQ(QFileInfo(*chemin).fileName(), QStringLiteral("fournisseurs_2024-03-15_1030.csv"));
    EXPECT_EQ(lire(*chemin), QByteArray("\xEF\xBB\xBF"
                                        "ID;Nom;Contact;Téléphone;Email;Adresse;Notes;Solde crédit;Actif\n"
                                        "2;Aqua;;77;;;;0;Non\n"
                                        "1;\"Brasserie; SA\";Jean;;b@x.sn;Rue 1;\"Livre le \"\"lundi\"\"\nappeler "
                                        "avant\";150000,50;Oui\n"));
}

// An empty table is still a success: a path is returned and the file holds the byte order mark and
// the header. Lines end with a bare LF.
TEST_F(Export, TableVideBomEtEnteteSeulement) {
    const auto chemin = exporteur().exporterStock();
    ASSERT_TRUE(chemin);
    EXPECT_EQ(lire(*chemin), QByteArray("\xEF\xBB\xBF"
                                        "ID;Nom;Référence;Catégorie;Unité;Prix achat;Stock actuel;Stock minimum;PV "
                                        "standard;PV spécial 3;Actif\n"));
    EXPECT_FALSE(lire(*chemin).contains('\r'));
}

TEST_F(Export, ArretsCaisseAgentEtNotes) {
    sql("INSERT INTO utilisateurs (id, login, nom, prenom) VALUES (50, 'kone', 'Koné', ''), (51, 'awa', 'Diallo', "
        "'Awa')");
    sql("INSERT INTO caisses_arrets (id, periode_debut, periode_fin, sys_especes, cnt_especes, ecart_especes, "
        "nb_transactions, notes, cree_par, created_at, statut) VALUES "
        "(1, '2024-03-01 08:00:00', '2024-03-01 22:00:00', 10000, 9500.5, -499.5, 12, 'RAS', 50, "
        "'2024-03-01 22:05:00', 'annule'),"
        "(2, '2024-03-02 08:00:00', NULL, 0, 0, 0, 0, 'a\rb', NULL, NULL, 'actif'),"
        "(3, '2024-02-28 08:00:00', NULL, 0, 0, 0, 0, NULL, 51, NULL, 'actif')");
    const auto chemin = exporteur().exporterArretsCaisse();
    ASSERT_TRUE(chemin);
    // Header plus three closings. The CR in the second closing's notes does not add a line, since
    // the helper cuts at LF.
    const QStringList l = lignesFichier(*chemin);
    ASSERT_EQ(l.size(), 4);
    EXPECT_TRUE(l[0].startsWith(QStringLiteral("ID;Période début;Période fin;Espèces système;")));
    EXPECT_TRUE(l[0].endsWith(QStringLiteral(";Nb transactions;Notes;Date arrêt;Agent")));
    // Newest period first; a closing without a user has an empty agent; a lone CR is quoted.
    EXPECT_EQ(l[1], QStringLiteral("2;02/03/2024 08:00;;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;"
                                   "0;0;0;\"a\rb\";;"));
    // Whole amounts are written without decimals, the others with a comma and two digits: 10000,
    // but 9500,50 and -499,50. A closing whose statut is annule is still exported, and an empty
    // prenom leaves no space before the agent's nom.
    EXPECT_EQ(l[2], QStringLiteral("1;01/03/2024 08:00;01/03/2024 22:00;10000;0;0;0;0;0;0;10000;0;0;0;0;0;0;0;0;0;0;"
                                   "10000;0;0;0;0;0;0;0;9500,50;0;0;-499,50;0;0;12;RAS;01/03/2024 22:05;Koné"));
    EXPECT_TRUE(l[3].endsWith(QStringLiteral(";Awa Diallo")));
}

// Every amount a closing stores, each a different figure: the cash refunds are read where the
// closing writes them, and each mode's inflows less its outflows give its net, the closing's own.
TEST_F(Export, ArretsCaisseLaLigneSAdditionneJusquAuNet) {
    // The figures are consistent with each other, so changing one means reworking the nets, the
    // gaps and the total checked below. retours_especes holds 99999 as a decoy: reading it instead
    // of retours_produits_especes would give a wrong "Retours espèces" and break the cash sum.
    sql("INSERT INTO caisses_arrets (id, periode_debut, periode_fin, created_at, sys_especes, avoirs_crees, "
        "vers_compte_client, avoirs_payes_especes, retours_produits_especes, depenses_caisse, avances_salaire_caisse, "
        "remboursements_avance_caisse, cnt_especes, ecart_especes, sys_mobile, cnt_mobile, ecart_mobile, "
        "avoirs_payes_mobile, depenses_caisse_mobile, sys_carte, cnt_carte, ecart_carte, avoirs_payes_carte, "
        "depenses_caisse_carte, echange_ajout_especes, echange_ajout_mobile, echange_ajout_carte, "
        "echange_retour_especes, echange_retour_mobile, echange_retour_carte, retours_especes) VALUES "
        "(7, '2024-03-14 08:00:00', '2024-03-14 22:00:00', '2024-03-14 22:00:00', 33000, 2000, 1000, 700, 1500, "
        "900, 5000, 250, 25000, 850, 12000, 10500, 500, 300, 400, 8000, 6900, 0, 200, 150, 600, 800, 350, 1000, 1300, "
        "750, 99999)");
    // The same closing read through the cash service gives the reference nets, so the CSV is
    // compared with that calculation as well as with fixed figures.
    const auto arret = CaisseLecture(db()).getArretHistoriqueParId(7);
    ASSERT_TRUE(arret);
    const auto chemin = exporteur().exporterArretsCaisse();
    ASSERT_TRUE(chemin);
    const QStringList l = lignesFichier(*chemin);
    ASSERT_EQ(l.size(), 2);
    // A plain split is enough because no field of this row is quoted. The equal sizes checked
    // below let a heading's index be used on the values.
    const QStringList entetes = l[0].split(u';');
    const QStringList valeurs = l[1].split(u';');
    ASSERT_EQ(valeurs.size(), entetes.size());
    // Columns are found by heading, so moving one does not break the test. A missing heading is
    // reported by EXPECT, because ASSERT cannot be used in a lambda that returns a value, and a
    // default amount lets the test go on.
    const auto montant = [&](const char* entete) {
        const qsizetype i = entetes.indexOf(QString::fromUtf8(entete));
        EXPECT_GE(i, 0) << entete;
        return i < 0 ? Montant() : Montant::lireOuZero(ImportService::num(valeurs.at(i)));
    };
    const auto somme = [&](std::initializer_list<const char*> plus, std::initializer_list<const char*> moins) {
        Montant s;
        for (const char* e : plus) s += montant(e);
        for (const char* e : moins) s -= montant(e);
        return s;
    };
    EXPECT_EQ(montant("Retours espèces"), Montant::unites(1500));
    // 33000 + 250 − 1500 − 900 − 700 − 5000 − 1000 = 24150.
    const Montant especes = somme(
        {"Espèces système", "Remboursements avance"},
        {"Retours espèces", "Dépenses caisse", "Avoirs payés espèces", "Avances salaire", "Retours échange espèces"});
    // 12000 − 300 − 400 − 1300 = 10000; the card line below gives 8000 − 200 − 150 − 750 = 6900.
    const Montant mobile =
        somme({"Mobile système"}, {"Avoirs payés mobile", "Dépenses mobile", "Retours échange mobile"});
    const Montant carte = somme({"Carte système"}, {"Avoirs payés carte", "Dépenses carte", "Retours échange carte"});
    const ComptageArret c = arret->comptage();
    EXPECT_EQ(especes, c.netEspeces);
    EXPECT_EQ(mobile, c.netMobile);
    EXPECT_EQ(carte, c.netCarte);
    EXPECT_EQ(montant("Net espèces"), c.netEspeces);
    EXPECT_EQ(montant("Net mobile"), c.netMobile);
    EXPECT_EQ(montant("Net carte"), c.netCarte);
    EXPECT_EQ(montant("Net système"), arret->netSystemeGlobal());
    // 24150 + 10000 + 6900, the three nets together.
    EXPECT_EQ(montant("Net système"), Montant::unites(41050));
    // What the gross cash holds besides sales and payments, stated apart.
    EXPECT_EQ(montant("Dont avoirs créés"), Montant::unites(2000));
    EXPECT_EQ(montant("Dont versements compte"), Montant::unites(1000));
    // 600 + 800 + 350. The exchange additions are already inside the system totals, which is why
    // the net sums above leave them out.
    EXPECT_EQ(somme({"Dont ajouts échange espèces", "Dont ajouts échange mobile", "Dont ajouts échange carte"}, {}),
              Montant::unites(1750));
    // The gap is counted less net: 25000 − 24150 = 850, the stored ecart_especes.
    EXPECT_EQ(montant("Espèces comptées") - montant("Net espèces"), montant("Écart espèces"));
}

TEST_F(Export, VentesDeLaPeriodeJoursEntiers) {
    sql("INSERT INTO clients (id, nom, telephone) VALUES (7, 'Awa', '770')");
    // The dates sit on the edges of the period: folio 1 at its first second and folio 2 at its
    // last are kept, folio 3 one second after and folio 4 one second before are left out. Folio 2
    // also shows that an order with statut annule is listed.
    sql("INSERT INTO folios (id, type_folio, statut, client_id, montant_total, montant_paye, mode_paiement, "
        "created_at) VALUES "
        "(1, 'paiement', 'ferme', NULL, 5000, 5000, 'especes', '2024-03-01 00:00:00'),"
        "(2, 'commande', 'annule', 7, 1250.5, NULL, NULL, '2024-03-15 23:59:59'),"
        "(3, 'paiement', 'ferme', 7, 10, 10, 'mobile', '2024-03-16 00:00:00'),"
        "(4, 'paiement', 'ferme', NULL, 20, 20, 'carte', '2024-02-29 23:59:59')");
    const auto chemin = exporteur().exporterVentes(QDate(2024, 3, 1), QDate(2024, 3, 15));
    ASSERT_TRUE(chemin);
    EXPECT_EQ(QFileInfo(*chemin).fileName(), QStringLiteral("ventes_2024-03-01_au_2024-03-15_2024-03-15_1030.csv"));
    // Newest first. A folio without a client is shown as "Client de passage", while a NULL paid
    // amount or payment mode stays empty instead of becoming 0.
    EXPECT_EQ(lignesFichier(*chemin),
              (QStringList{"ID;Date;Client;Téléphone;Montant total;Montant payé;Mode paiement;Statut",
                           "2;15/03/2024 23:59;Awa;770;1250,50;;;annule",
                           "1;01/03/2024 00:00;Client de passage;;5000;5000;especes;ferme"}));

    // Without bounds the four folios come out, the one of 16 March included although the clock is
    // on the 15th: with the header, five lines.
    const auto tout = exporteur().exporterVentes(std::nullopt, std::nullopt);
    ASSERT_TRUE(tout);
    EXPECT_EQ(QFileInfo(*tout).fileName(), QStringLiteral("ventes_tout_2024-03-15_1030.csv"));
    EXPECT_EQ(lignesFichier(*tout).size(), 5) << "until the end of tomorrow";
}

TEST_F(Export, ClientsAvecLeursAchatsFermes) {
    sql("INSERT INTO clients (id, nom, prenom, telephone, adresse, type_client, solde, actif) VALUES "
        "(7, 'Diallo', 'Awa', '770', 'Plateau', 'standard', -2500, 1),"
        "(8, 'Bâ', 'Bintou', '', '', 'ordinaire', 0, 0)");
    // Closed folios alone count as purchases, and the total adds what was paid: 2500 + 100.25 =
    // 2600.25, where montant_total would give 2600. The 999 folio is the latest but has statut
    // annule, so it changes neither the sum nor the last date, which stays on 11 March.
    sql("INSERT INTO folios (client_id, statut, type_folio, montant_total, montant_paye, created_at) VALUES "
        "(7, 'ferme', 'paiement', 2500, 2500, '2024-03-10 12:00:00'),"
        "(7, 'ferme', 'commande', 100, 100.25, '2024-03-11 09:30:00'),"
        "(7, 'annule', 'paiement', 999, 999, '2024-03-12 12:00:00')");
    const auto chemin = exporteur().exporterClients();
    ASSERT_TRUE(chemin);
    // A client without purchases still has a row, with 0 for the count and the total and an empty
    // last date.
    EXPECT_EQ(lignesFichier(*chemin),
              (QStringList{"ID;Nom;Prénom;Téléphone;Adresse;Type;Solde;Actif;Nb achats;Total dépensé;Dernier achat",
                           "8;Bâ;Bintou;;;ordinaire;0;Non;0;0;",
                           "7;Diallo;Awa;770;Plateau;standard;-2500;Oui;2;2600,25;11/03/2024 09:30"}));
}

// A direct sale stores its order and its cashing: one purchase, paid once.
TEST_F(Export, UneVenteDirecteEstUnSeulAchat) {
    sql("INSERT INTO clients (id, nom, prenom, telephone, adresse, type_client, solde, actif) VALUES "
        "(7, 'Diallo', 'Awa', '770', 'Plateau', 'standard', 0, 1)");
    sql("INSERT INTO folios (id, client_id, statut, type_folio, montant_total, montant_paye, created_at) VALUES "
        "(40, 7, 'ferme', 'encaissement', 3750.5, 3750.5, '2024-03-10 12:00:00')");
    // The order points to its cashing through encaissement_id. Counting both folios would show two
    // purchases instead of one.
    sql("INSERT INTO folios (client_id, statut, type_folio, encaissement_id, montant_total, created_at) VALUES "
        "(7, 'ferme', 'commande', 40, 3750.5, '2024-03-10 12:00:00')");
    const auto chemin = exporteur().exporterClients();
    ASSERT_TRUE(chemin);
    // value(1) gives an empty string when the row is missing, so the comparison fails without an
    // out-of-range access.
    EXPECT_EQ(lignesFichier(*chemin).value(1),
              QStringLiteral("7;Diallo;Awa;770;Plateau;standard;0;Oui;1;3750,50;10/03/2024 12:00"));
}

// The name is stamped to the minute and the clock is frozen, so both exports aim at the same path.
// The second replaces the first, with no numbered copy and no appended rows.
TEST_F(Export, MemeMinuteUnSeulFichierLeDernier) {
    sql("INSERT INTO fournisseurs (id, nom) VALUES (1, 'Premier')");
    ASSERT_TRUE(exporteur().exporterFournisseurs());
    sql("UPDATE fournisseurs SET nom = 'Second' WHERE id = 1");
    const auto chemin = exporteur().exporterFournisseurs();
    ASSERT_TRUE(chemin);
    EXPECT_EQ(fichiers(), QStringList{QStringLiteral("fournisseurs_2024-03-15_1030.csv")});
    EXPECT_TRUE(lire(*chemin).contains("Second"));
    EXPECT_FALSE(lire(*chemin).contains("Premier"));
}

TEST_F(Export, DossierCreeAvecSesParents) {
    // None of the three levels exists yet; the export has to create them all.
    const QString profond = dossier.filePath(QStringLiteral("a/b/exports"));
    ExportService e(db(), admin, horloge, profond);
    const auto chemin = e.exporterClients();
    ASSERT_TRUE(chemin);
    EXPECT_TRUE(QFileInfo(*chemin).absolutePath() == QDir(profond).absolutePath());
}

// An export holds the shop's clients and figures: the file is its user's alone, in a folder of the
// user's alone, an existing folder and a replaced file included.
TEST_F(Export, FichierEtDossierAuSeulUtilisateur) {
    const QString sous = dossier.filePath(QStringLiteral("exports"));
    ASSERT_TRUE(QDir().mkpath(sous));
    const QFileDevice::Permissions ouvert = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                            QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                            QFileDevice::ExeOther;
    ASSERT_TRUE(QFile::setPermissions(sous, ouvert));
    // This is the name the export will choose at 10:30, so the readable file stands exactly where
    // the new one goes. Another clock or file name would leave the replacement untested.
    const QString ancien = QDir(sous).filePath(QStringLiteral("clients_2024-03-15_1030.csv"));
    {
        // The inner scope closes the file, so its content is on disk before the permissions change
        // and the export replaces it.
        QFile f(ancien);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("ancien");
    }
    ASSERT_TRUE(QFile::setPermissions(
        ancien, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    const QString neuf = dossier.filePath(QStringLiteral("neuf/exports"));
    const QFileDevice::Permissions fichierPrive = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // The owner also needs the execute bit on a folder to reach the files in it.
    const QFileDevice::Permissions dossierPrive = fichierPrive | QFileDevice::ExeOwner;
    // Qt can also report the current user's own permission bits. The mask keeps owner, group and
    // others, so the equality below compares just those.
    const QFileDevice::Permissions masque = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                            QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    // First a folder that exists and is open to others, then one that has to be created with its
    // parent.
    for (const QString& d : {sous, neuf}) {
        ExportService e(db(), admin, horloge, d);
        const auto chemin = e.exporterClients();
        ASSERT_TRUE(chemin) << d.toStdString();
        EXPECT_EQ(QFileInfo(*chemin).permissions() & masque, fichierPrive) << chemin->toStdString();
        EXPECT_EQ(QFileInfo(d).permissions() & masque, dossierPrive) << d.toStdString();
    }
    // The old content must be gone: tightening the permissions of the old file would not be
    // enough.
    EXPECT_FALSE(lire(ancien).contains("ancien"));
}

TEST_F(Export, EchecDEcritureSansFichierNiException) {
    // The folder's place is taken by a file: nothing can be written there.
    const QString bloque = ecrire(QStringLiteral("bloque"), "x");
    ExportService e(db(), admin, horloge, bloque);
    // Set up before the call so that the line logged during the export is captured. The failure
    // comes back as an empty result plus this journal line, not as an exception.
    journal::Capture capture;
    EXPECT_FALSE(e.exporterClients());
    EXPECT_TRUE(capture.contient(QStringLiteral("ExportService.ecrire error: ")));
}

TEST_F(Export, SansLeDroitRefuseEtRienEcrit) {
    // The admin name alone does not open the export: this session holds just the import right and
    // is refused.
    SessionEchanges sansDroit(QStringLiteral("admin"), {codeDroit(Droit::importCsv)});
    EXPECT_THROW(exporteur(sansDroit).exporterClients(), DroitRefuseException);
    // This one holds the export right but has nullopt as its third argument, and is refused too.
    SessionEchanges personne(QStringLiteral("admin"), {codeDroit(Droit::exporter)}, std::nullopt);
    EXPECT_THROW(exporteur(personne).exporterStock(), DroitRefuseException);
    // Both exporters write to this folder's top level, so an empty list shows that the refusal
    // left no file behind.
    EXPECT_TRUE(fichiers().isEmpty());
}

}  // namespace
