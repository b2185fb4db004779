// The rules of the client screens that hold without a server: reading the amounts typed, what the
// payment dialog announces, the accounts filter and totals, the rows of the client sheet, the
// statement and ranking records, the document amount format and the file names.

#include "models/mouvement_client.h"
#include "core/utils/formatters.h"
#include "models/performance_client.h"
#include "screens/clients/clients_model.h"
#include "screens/clients/dialog_client.h"
#include "screens/clients/dialog_fiche_client.h"
#include "screens/shared/widgets/dialog_versement.h"
#include "screens/shared/documents_clients.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

// Passes literal values to the parsing, preview, filter, record and naming functions and compares
// the results, with no window or database involved. The parameterised suites each hold one rule
// and draw their cases from a table whose first field names the case in the test output. One sign
// convention runs through the balances: positive is money the client owes, negative is credit in
// the client's favour. Movement and ranking records are built from pairs of column name and text,
// so the conversion from text is tested along with the arithmetic.
const QChar nnbsp(0x202F), nbsp(0x00A0);
// Builds the expected display of an amount typed with plain spaces: "2 000" gets a narrow no-break
// space between the groups and a no-break space before FCFA. A minus sign is added by the caller,
// in front.
QString fcfa(const QString& chiffres) { return QString(chiffres).replace(QLatin1Char(' '), nnbsp) + nbsp + "FCFA"; }

// The expected value is in hundredths, so 8000 typed is 800000 here.
struct CasMontant {
    const char* nom;
    const char* saisie;
    qint64 centimes;
};
void PrintTo(const CasMontant& c, std::ostream* os) { *os << c.nom; }

class MontantSaisi : public ::testing::TestWithParam<CasMontant> {};

TEST_P(MontantSaisi, SeLitCommeLeCaissierLEntend) {
    EXPECT_EQ(Montant::lireSaisieCaisse(QString::fromUtf8(GetParam().saisie)).enCentimes(), GetParam().centimes);
}

// Spaces group digits and the comma marks decimals: "12 500,50" gives 1250050. One stray letter
// cancels the whole entry, so "12a" reads as 0 and not 12. A negative entry keeps its sign, which
// leaves it to the caller to refuse it.
INSTANTIATE_TEST_SUITE_P(Versement, MontantSaisi,
                         ::testing::Values(CasMontant{"vide", "", 0}, CasMontant{"entier", "8000", 800000},
                                           CasMontant{"groupes_et_virgule", "12 500,50", 1250050},
                                           CasMontant{"lettres", "12a", 0}, CasMontant{"negatif", "-500", -50000}),
                         [](const auto& i) { return std::string(i.param.nom); });

// The amount is typed as a positive number in both directions; the sign of the starting balance
// decides whether it is a payment or a refund.
struct CasApercu {
    const char* nom;
    qint64 solde;
    qint64 montant;
    bool remboursement;
    qint64 final;
    const char* suffixe;
    bool rouge;
};
void PrintTo(const CasApercu& c, std::ostream* os) { *os << c.nom; }

class ApercuVersement : public ::testing::TestWithParam<CasApercu> {};

// A payment is subtracted from the balance and a refund is added to it. Amounts in the table are
// whole units and are converted here.
TEST_P(ApercuVersement, AnnonceLeSoldeApresLeMouvement) {
    const CasApercu c = GetParam();
    const versement::Apercu a = versement::calculer(Montant::unites(c.solde), Montant::unites(c.montant));
    EXPECT_EQ(a.remboursement, c.remboursement);
    EXPECT_EQ(a.soldeFinal, Montant::unites(c.final));
    EXPECT_EQ(a.suffixe, QString::fromUtf8(c.suffixe));
    EXPECT_EQ(a.finalRouge, c.rouge);
}

// From a balance of 0, paying 500 gives -500, a credit. From -5000, refunding 3000 leaves -2000,
// still a credit, while refunding 8000 gives 3000 owed, the one case here shown in red. An exact
// settlement ends at 0 with a tick.
INSTANTIATE_TEST_SUITE_P(
    Versement, ApercuVersement,
    ::testing::Values(CasApercu{"solde_nul_verse_500", 0, 500, false, -500, " (avoir)", false},
                      CasApercu{"dette_soldee", 10000, 10000, false, 0, " ✓", false},
                      CasApercu{"dette_depassee", 10000, 12000, false, -2000, " (avoir)", false},
                      CasApercu{"remboursement_partiel", -5000, 3000, true, -2000, " (avoir)", false},
                      CasApercu{"remboursement_au_dela_de_l_avoir", -5000, 8000, true, 3000, " (dû)", true}),
    [](const auto& i) { return std::string(i.param.nom); });

TEST(FormulaireClient, LaCreanceSAfficheArrondieEtSeRelitSigneeOuNulle) {
    // The form shows whole units, rounded to the nearest: 1234.56 becomes 1235 and -1234.49
    // becomes -1234. Zero is shown as an empty field, which is consistent because an empty field
    // reads back as zero.
    EXPECT_EQ(formulaireclient::texteCreance(Montant::centimes(123456)), "1235");
    EXPECT_EQ(formulaireclient::texteCreance(Montant::centimes(-123449)), "-1234");
    EXPECT_EQ(formulaireclient::texteCreance(Montant()), "");
    EXPECT_EQ(Montant::lireSaisieCaisse(" 1 235 "), Montant::unites(1235));
    // A single decimal digit counts as tenths: ",5" is 50 hundredths, giving -25050.
    EXPECT_EQ(Montant::lireSaisieCaisse("-250,5"), Montant::centimes(-25050));
    EXPECT_EQ(Montant::lireSaisieCaisse(""), Montant());
    EXPECT_EQ(Montant::lireSaisieCaisse("abc"), Montant());
}

// Takes the id explicitly, because the filter cases identify the clients they expect by id.
Client client(qint64 id, const QString& nom, const QString& tel, const QString& adresse, const QString& type,
              qint64 solde) {
    Client c;
    c.id = id;
    c.nom = nom;
    c.telephone = tel;
    c.adresse = adresse;
    c.typeClient = type;
    c.solde = Montant::unites(solde);
    return c;
}

// The table of filter cases and the model test depend on these values and on their order. Client 4
// has a telephone stored with a space, and client 3 has neither telephone nor address.
const QList<Client> kClients{client(1, "Awa Koné", "0701020304", "Cocody", "standard", 3000),
                             client(2, "Bar Le Palmier", "0102030405", "Marcory", "ordinaire", -1000),
                             client(3, "Import Yao", "", "", "normal", 0),
                             client(4, "Maquis Soleil", "05 06", "Treichville", "standard", 0)};

// The type "tous" turns the type filter off, and an empty search accepts everyone. The ids are
// compared as a list, so their order matters as well as their presence.
struct CasFiltre {
    const char* nom;
    const char* recherche;
    const char* type;
    bool avecSolde;
    QList<qint64> ids;
};
void PrintTo(const CasFiltre& c, std::ostream* os) { *os << c.nom; }

class FiltreComptes : public ::testing::TestWithParam<CasFiltre> {};

TEST_P(FiltreComptes, GardeLOrdreEtNeRetientQueCeQuiCorrespond) {
    const CasFiltre c = GetParam();
    QList<qint64> ids;
    for (const Client& x :
         ClientsModel::filtrer(kClients, QString::fromUtf8(c.recherche), QString::fromUtf8(c.type), c.avecSolde))
        ids << x.id;
    EXPECT_EQ(ids, c.ids);
}

// The search trims spaces, ignores case and looks in the name, the address and the stored
// telephone: "0203" is found in both 0701020304 and 0102030405, while the displayed form "01 02"
// finds nobody. A type is not searched, so "standard" matches no one. The balance filter keeps
// debts and credits alike, dropping only zero.
INSTANTIATE_TEST_SUITE_P(Comptes, FiltreComptes,
                         ::testing::Values(CasFiltre{"tout", "", "tous", false, {1, 2, 3, 4}},
                                           CasFiltre{"espaces_et_majuscules", "  PALMIER ", "tous", false, {2}},
                                           CasFiltre{"adresse", "treich", "tous", false, {4}},
                                           CasFiltre{"telephone_tel_que_stocke", "0203", "tous", false, {1, 2}},
                                           CasFiltre{"telephone_affiche_ne_compte_pas", "01 02", "tous", false, {}},
                                           CasFiltre{"type_exact_standard", "", "standard", false, {1, 4}},
                                           CasFiltre{"type_importe_sous_tous_seulement", "", "ordinaire", false, {2}},
                                           CasFiltre{"avec_solde", "", "tous", true, {1, 2}},
                                           CasFiltre{"la_recherche_ignore_le_type", "standard", "tous", false, {}}),
                         [](const auto& i) { return std::string(i.param.nom); });

TEST(ModeleComptes, LaLigneDesTotauxSuitLesClientsMontres) {
    ClientsModel m;
    m.definirClients(kClients);
    // Setting the filter leaves clients 1 and 2, so the totals row moves up to index 2 and sums 3
    // 000 - 1 000 = 2 000.
    m.definirAvecSolde(true);
    ASSERT_EQ(m.rowCount(), 3);  // two clients and the totals
    EXPECT_TRUE(m.estLigneTotal(2));
    EXPECT_EQ(m.data(m.index(2, ClientsModel::ColClient), Qt::DisplayRole).toString(), "TOTAUX");
    EXPECT_EQ(m.data(m.index(2, ClientsModel::ColContact), Qt::DisplayRole).toString(), "2 clients");
    EXPECT_EQ(m.data(m.index(2, ClientsModel::ColCreance), Qt::DisplayRole).toString(), fcfa("2 000"));
    EXPECT_EQ(m.data(m.index(1, ClientsModel::ColCreance), Qt::DisplayRole).toString(), "-" + fcfa("1 000"));
    // The cell shows the number in pairs although the search works on the stored digits.
    EXPECT_EQ(m.data(m.index(0, ClientsModel::ColContact), Qt::DisplayRole).toString(), "07 01 02 03 04");
    m.definirRecherche("introuvable");
    EXPECT_EQ(m.rowCount(), 0);  // no totals under "Aucun résultat"
    // With the search and the balance filter both cleared, row 2 is no longer the totals but
    // client 3. Its type appears as stored and its empty address as a dash.
    m.definirRecherche("");
    m.definirAvecSolde(false);
    EXPECT_EQ(m.data(m.index(2, ClientsModel::ColType), Qt::DisplayRole).toString(), "normal");
    EXPECT_EQ(m.data(m.index(2, ClientsModel::ColAdresse), Qt::DisplayRole).toString(), "—");
}

TEST(FicheClient, UnFolioImpayeMontreSonResteUnFolioPayeNon) {
    // The paid amount is left unset and must read as 0, making the whole 5 000 remain.
    FolioResume commande;
    commande.id = 12;
    commande.montantTotal = Montant::unites(5000);
    commande.createdAt = QDateTime(QDate(2025, 3, 14), QTime(10, 30));
    const fiche::LigneAchat l = fiche::ligneAchat(commande);
    EXPECT_EQ(l.titre, "Folio #12  —  " + fcfa("5 000"));
    EXPECT_EQ(l.detail, "14/03/2025 10:30  •  Payé : " + fcfa("0") + "  •  Reste : " + fcfa("5 000"));
    EXPECT_EQ(l.reste, fcfa("5 000"));
    FolioResume paye = commande;
    // Paying 6 000 for 5 000 leaves nothing to show: the remainder text is empty rather than
    // negative, and the detail line drops that part.
    paye.montantPaye = Montant::unites(6000);
    EXPECT_EQ(fiche::ligneAchat(paye).reste, "");
    EXPECT_FALSE(fiche::ligneAchat(paye).detail.contains("Reste"));

    VersementClient remboursement;
    // A refund is a payment record with a negative amount, and the list displays it with its sign.
    remboursement.montant = Montant::unites(-2000);
    remboursement.modePaiement = "mobile_money";
    remboursement.notes = "rendu";
    remboursement.createdAt = commande.createdAt;
    EXPECT_EQ(Formatters::fcfa(remboursement.montant), "-" + fcfa("2 000"));
    EXPECT_EQ(fiche::detailVersement(remboursement), "14/03/2025 10:30  •  Mobile Money  •  rendu");
    // The label depends only on the sign of the balance: zero is settled, below zero is credit,
    // and a single unit above zero is already a debt.
    EXPECT_EQ(fiche::libelleSolde(Montant()), "Soldé");
    EXPECT_EQ(fiche::libelleSolde(Montant::unites(-2500)), "Avoir");
    EXPECT_EQ(fiche::libelleSolde(Montant::unites(1)), "Doit");
}

TEST(Mouvements, ChaqueSourceDevientUnMouvement) {
    // The amount still owed is floored at zero: 5 000 bought and 6 000 paid gives 0, not -1 000.
    // The debit keeps the full price.
    const MouvementClient surpaye = MouvementClient::depuisFolio(DbLigne::depuis({{"id", "7"},
                                                                                  {"created_at", "2025-03-14 10:00:00"},
                                                                                  {"montant", "5000.00"},
                                                                                  {"paye", "6000.00"},
                                                                                  {"mode_paiement", "cash"}}));
    EXPECT_EQ(surpaye.description, "Facture 7  |  Especes");
    EXPECT_EQ(surpaye.debit, Montant::unites(5000));
    EXPECT_EQ(surpaye.creance, Montant());
    const MouvementClient commande = MouvementClient::depuisFolio(
        DbLigne::depuis({{"id", "8"}, {"created_at", "2025-03-14 10:00:00"}, {"montant", "5000.00"}, {"paye", "0"}}));
    // Without a payment mode the separator stays and nothing follows it.
    EXPECT_EQ(commande.description, "Facture 8  |  ");
    EXPECT_EQ(commande.creance, Montant::unites(5000));
    // The sign is reversed on the way: a stored refund of -2 000 raises what the client owes by 2
    // 000, just as an ordinary payment would lower it.
    const MouvementClient remboursement =
        MouvementClient::depuisVersement(DbLigne::depuis({{"id", "1"}, {"montant", "-2000.00"}}));
    EXPECT_EQ(remboursement.creance, Montant::unites(2000));
    EXPECT_FALSE(remboursement.createdAt.isValid());  // a NULL date stays missing, never the time of reading
    // A mode without a label of its own is returned unchanged, so an unfamiliar value still
    // appears on the statement.
    EXPECT_EQ(MouvementClient::libelleMode(QStringLiteral("mixte")), "mixte");
    EXPECT_EQ(MouvementClient::libelleMode(QStringLiteral("mobile")), "Mobile");
}

TEST(Classement, LePanierMoyenGardeSaFractionEtLAffichageArrondit) {
    const PerformanceClient p = PerformanceClient::fromJson(
        DbLigne::depuis({{"nom", "Awa"}, {"nb_ventes", "2"}, {"montant_total", "10001.00"}, {"montant_paye", "11501"}}),
        1);
    // 10 001 / 2 = 5 000.50 is kept in hundredths as 500050. Only the display rounds it, up to 5
    // 001.
    EXPECT_EQ(p.panierMoyen, Montant::centimes(500050));
    EXPECT_EQ(texteMontant(p.panierMoyen, StyleMontant::document), QString("5") + nnbsp + "001");
    // The remainder can be negative: 10 001 - 11 501 = -1 500.
    EXPECT_EQ(texteMontant(p.reste(), StyleMontant::document), QString("-1") + nnbsp + "500");
    // Text that is not a number reads as 0 sales, and the average must then stay at zero instead
    // of dividing by it.
    const PerformanceClient vide = PerformanceClient::fromJson(DbLigne::depuis({{"nb_ventes", "x"}}), 2);
    EXPECT_EQ(vide.nbVentes, 0);
    EXPECT_EQ(vide.panierMoyen, Montant());
}

TEST(Documents, MontantsNomsDeFichierEtFormats) {
    EXPECT_EQ(texteMontant(Montant::unites(1234567), StyleMontant::document),
              QString("1") + nnbsp + "234" + nnbsp + "567");
    // -0.49 rounds to zero and must be printed without a minus sign.
    EXPECT_EQ(texteMontant(Montant::centimes(-49), StyleMontant::document), "0");
    // Spaces in the name become underscores, accents are kept, and the dates use dashes because a
    // slash would separate folders.
    EXPECT_EQ(documentsclients::nomDocumentMouvements("Awa Koné Diallo", QDate(2025, 3, 1), QDate(2025, 3, 31)),
              "Mouvements_Awa_Koné_Diallo_01-03-2025_31-03-2025");
    // The job keeps the name; the proposed file cannot leave the chosen folder.
    const QString nom =
        documentsclients::nomDocumentMouvements("../Bar/Le\\Coin\t", QDate(2025, 1, 1), QDate(2025, 1, 2));
    EXPECT_EQ(nom, "Mouvements_../Bar/Le\\Coin\t_01-01-2025_02-01-2025");
    // The two slashes, the backslash and the tab each become an underscore. The two dots remain
    // but no longer stand before a separator. The doubled underscore near the end is the replaced
    // tab followed by the one that precedes the date.
    EXPECT_EQ(documentsclients::nomFichierSur(nom), "Mouvements_.._Bar_Le_Coin__01-01-2025_02-01-2025");
    EXPECT_EQ(documentsclients::nomDocumentPerformance(QDate(2025, 6, 1), QDate(2025, 6, 14)),
              "PerformanceClients_01-06-2025_14-06-2025");
    ConfigCave c;
    // The comparison is exact: even "A5" followed by a space counts as A4.
    for (const char* f : {"A4", "a5", "", "A5 "}) {
        c.formatFacture = QString::fromLatin1(f);
        EXPECT_FALSE(documentsclients::estA5(c)) << f;
        EXPECT_EQ(documentsclients::formatPerformance(c).taille(), pdf::FormatPage::a4().taille());
    }
    c.formatFacture = "A5";
    EXPECT_TRUE(documentsclients::estA5(c));
    // On A5 the ranking turns to landscape while the other documents stay portrait, so the two
    // format functions are not interchangeable.
    EXPECT_EQ(documentsclients::formatPerformance(c).orientation(), pdf::Orientation::Paysage);
    EXPECT_EQ(documentsclients::formatPortrait(c, 20).orientation(), pdf::Orientation::Portrait);
}

}  // namespace
