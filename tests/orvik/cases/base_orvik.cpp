/*
 * Builds a complete sample of the legacy database in memory, writes it out as a file and runs the
 * reader program on it. Tests start from baseComplete, may remove a table or a column to imitate a
 * damaged or older base, then pass the tables to ecrireFichier and the resulting path to lancer.
 * The rows are tied together by operation numbers, names and totals across tables, and several
 * hold edge values on purpose, so a change to one row usually calls for a look at its partners.
 */
#include "base_orvik.h"

#include "support/environnement_test.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTime>

#include <algorithm>
#include <stdexcept>

using namespace accesstest;

namespace orviktest {

namespace {
const Type T = Type::Texte, E = Type::Entier, R = Type::Reel, M = Type::Monnaie, D = Type::DateHeure;
QDateTime dh(int a, int m, int j, int h = 0, int mi = 0, int s = 0) { return {QDate(a, m, j), QTime(h, mi, s)}; }
// A time-only value, as the legacy program keeps its "Heure" columns.
QDateTime heure(int h, int mi, int s = 0) { return dh(1899, 12, 30, h, mi, s); }
// Decodes the literals as UTF-8, so accented names keep their letters.
Valeur txt(const char* s) { return QString::fromUtf8(s); }
Valeur ent(int v) { return std::int32_t(v); }
// Monnaie counts ten-thousandths: fcfa(650) holds 6500000. A sum with decimals is written
// directly, as Monnaie{2505000} for 250.50.
Valeur fcfa(qint64 v) { return Monnaie{v * 10000}; }
// A default-built value, used for an empty cell; txt("") is a different case, a text of length
// zero.
const Valeur nul{};
}  // namespace

// Returns a new set of tables on each call, so a test can alter its own without touching
// another's. In every row the cells must follow the order of the column list, as nothing here
// matches them by name.
std::vector<Table> baseComplete() {
    std::vector<Table> b;
    b.push_back({"T_Famille", {{"Famille", T}}, {{txt("Bières")}, {txt("Sucreries")}}});
    // The second product gathers the awkward values: quotes and an accent in the name, a purchase
    // price with decimals, a zero stock beside an empty one. The first has a fractional stock of
    // 12.5.
    b.push_back({"T_tarif",
                 {{"CodeProduit", E},
                  {"Désignation", T},
                  {"Famille", T},
                  {"Prix_Achat", M},
                  {"Prix_unitaire", M},
                  {"Qté_Boutique", R},
                  {"Qté_Magasin", R}},
                 {{ent(1), txt("Flag 65cl"), txt("Bières"), fcfa(500), fcfa(650), 12.5, 48.0},
                  {ent(2), txt("Coca \"zéro\""), txt("Sucreries"), Monnaie{2505000}, fcfa(400), 0.0, nul}}});
    // One row with a line break inside the memo, an empty cell and a zero-length text.
    b.push_back({"tblClient",
                 {{"NomClient", T}, {"Adresse", Type::Memo}, {"Responsable", T}, {"ContactResponsable", T}},
                 {{txt("Maquis Étoile"), txt("Rue 12\nCocody"), nul, txt("")}}});
    b.push_back(
        {"tblFournisseur", {{"NomF", T}, {"Adresse", T}, {"Contact", T}}, {{txt("Solibra"), nul, txt("0102")}}});
    // The four balances cover what is owed, settled, overpaid and not filled in: 1500, 0, -200 and
    // empty.
    b.push_back(
        {"T_CaisseCredit",
         {{"NomClient", T}, {"Reste", M}},
         {{txt("Awa"), fcfa(1500)}, {txt("Soldé"), fcfa(0)}, {txt("Trop payé"), fcfa(-200)}, {txt("Vide"), nul}}});
    // Reste is a real number here, though it is a currency column in T_CaisseCredit, so a reader
    // cannot assume one type for the name.
    b.push_back({"T_OperationFCredit",
                 {{"NomFournisseurs", T}, {"Reste", R}},
                 {{txt("Solibra"), 250000.0}, {txt("Brassivoire"), 0.0}}});
    b.push_back({"T_Avoir",
                 {{"NomClient", T}, {"MontantAvoir", M}, {"IdOperation", E}},
                 {{txt("Awa"), fcfa(300), ent(17)}, {txt("Koffi"), fcfa(0), ent(18)}}});
    for (const char* nom : {"tblDepenses", "tblDepensesHC"})
        b.push_back({nom,
                     {{"Date", D}, {"Categorie", T}, {"Designation", T}, {"Montant", M}, {"N°Piece", T}},
                     {{dh(2024, 3, 5), txt("Transport"), txt("Taxi"), fcfa(2000), txt("P-001")}}});
    b.push_back({"T_Def",
                 {{"Operateur", T}, {"IdRetrait", E}, {"MontantRetrait", M}, {"DateRetrait", D}},
                 {{txt("Admin"), ent(3), fcfa(1300), dh(2024, 2, 1, 9, 30)}}});
    // Detail of withdrawal 3 in T_Def: 2 x 650 = 1300, the amount recorded there.
    b.push_back({"T_Defectueux",
                 {{"IdRetrait", E},
                  {"Operateur", T},
                  {"Désignation", T},
                  {"DateRetrait", D},
                  {"Prix_unitaire", M},
                  {"Quantité", R},
                  {"Prix_total", M}},
                 {{ent(3), txt("Admin"), txt("Flag 65cl"), dh(2024, 2, 1, 9, 30), fcfa(650), 2.0, fcfa(1300)}}});
    // The day and the time sit in two columns, the time one carrying the date 30 December 1899;
    // the real moment, 15 January 2024 at 10:05, comes from joining them. The total of 120000 is
    // that of the line in tblAchat under number 40, 240 x 500.
    b.push_back(
        {"T_OperationF",
         {{"IdOperation", E},
          {"DateOperation", D},
          {"HeureOperation", D},
          {"NomF", T},
          {"TotalPaiement", M},
          {"Emb12", R},
          {"Emb16", R},
          {"Emb24", R},
          {"Stockage", T}},
         {{ent(40), dh(2024, 1, 15), heure(10, 5), txt("Solibra"), fcfa(120000), 2.0, 0.0, 1.0, txt("Magasin")}}});
    b.push_back({"tblAchat",
                 {{"IdCommande", E}, {"Désignation", T}, {"Prix_unitaire", M}, {"Quantité", R}, {"Prix_total", M}},
                 {{ent(40), txt("Flag 65cl"), fcfa(500), 240.0, fcfa(120000)}}});
    b.push_back(
        {"T_Correction",
         {{"IdCorrection", E}, {"DateCorrection", D}, {"HeureCorrection", D}, {"Caissier", T}, {"Operateur", T}},
         {{ent(5), dh(2024, 4, 2), heure(18, 0), txt("Awa"), txt("Admin")}}});
    // The link goes by value and not by column name: IdOperation here holds the 5 that
    // T_Correction keeps in IdCorrection.
    b.push_back({"tblCorrection",
                 {{"IdOperation", E}, {"Désignation", T}, {"QteAv", R}},
                 {{ent(5), txt("Flag 65cl"), 10.0}, {ent(5), txt("Coca \"zéro\""), 3.0}}});
    // Two sales two seconds apart on either side of New Year: 23:59:59 on 31 December 2024 and
    // 00:00:01 on 1 January 2025. An error in joining date and time, or a shift of zone, would
    // move one into the wrong year. The first has no client name.
    b.push_back(
        {"T_Operation",
         {{"IdOperation", E}, {"DateOperation", D}, {"HeureOperation", D}, {"NomClient", T}, {"TotalPaiement", M}},
         {{ent(100), dh(2024, 12, 31), heure(23, 59, 59), nul, fcfa(1300)},
          {ent(101), dh(2025, 1, 1), heure(0, 0, 1), txt("Awa"), fcfa(650)}}});
    // The lines add up to the totals of T_Operation: 2 x 650 = 1300 for sale 100 and 1 x 650 for
    // sale 101.
    b.push_back({"tblVenteB",
                 {{"IdOperation", E},
                  {"Date_vente", D},
                  {"Désignation", T},
                  {"Prix_unitaire", M},
                  {"Quantité", R},
                  {"Prix_total", M}},
                 {{ent(100), dh(2024, 12, 31), txt("Flag 65cl"), fcfa(650), 2.0, fcfa(1300)},
                  {ent(101), dh(2025, 1, 1), txt("Flag 65cl"), fcfa(650), 1.0, fcfa(650)}}});
    b.push_back({"T_CreditPayes",
                 {{"IdPaiement", E}, {"DateOperation", D}, {"HeureOperation", D}, {"NomClient", T}, {"MontantPaye", M}},
                 {{ent(7), dh(2024, 5, 6), heure(8, 15), txt("Awa"), fcfa(500)}}});
    b.push_back(
        {"T_FCreditPayes",
         {{"IdPaiement", E}, {"DateOperation", D}, {"HeureOperation", D}, {"NomFournisseurs", T}, {"MontantPaye", M}},
         {{ent(8), dh(2024, 5, 7), heure(9, 45), txt("Solibra"), fcfa(100000)}}});
    {
        Table a{"T_ArretC", {{"IdArret", E}, {"Date_Arret", D}, {"Vendeur", T}, {"Administrateur", T}}, {}};
        std::vector<Valeur> l{ent(9), dh(2024, 6, 1, 22, 0), txt("Awa"), txt("Admin")};
        for (const char* c : {"Mt_VenteB", "Mt_VenteR", "Mt_CreditsRecouv", "Mt_Ajout", "Mt_AvoirsCrees",
                              "Mt_AvoirsPayes", "Mt_Retour", "Mt_RetourBoisson", "Mt_Depenses", "Mt_Caisse", "Mt_Final",
                              "Mt_VenteCredit", "ManqueCorrection", "SurplusCorrection"}) {
            a.colonnes.push_back({c, M});
            // The column is added first, so its rank sets the amount: after the four fixed columns
            // the first gets 5 x 100 = 500 and the last of the fourteen gets 1800. As no two are
            // equal, swapped columns show up.
            l.push_back(fcfa(a.colonnes.size() * 100));
        }
        // The row is copied into the table, so it must be complete by now.
        a.lignes.push_back(l);
        b.push_back(a);
    }
    b.push_back(
        {"Serveur", {{"IdServeur", E}, {"Serveur", T}, {"CodeServeur", T}}, {{ent(1), txt("Yao"), txt("1234")}}});
    // The second job title has capitals and spaces around it, for code that has to recognise the
    // title despite them.
    b.push_back({"T_Personnel",
                 {{"IdPersonnel", E}, {"Nom_Prenoms", T}, {"Fonction", T}},
                 {{ent(1), txt("Kouamé Ange"), txt("Caissière")}, {ent(2), txt("Chef"), txt(" SUPERVISEUR ")}}});
    // UserSecurity 2 refers to SecurityID 2 in tblSecurityLevel, which is "Caissier".
    b.push_back(
        {"tblUser",
         {{"UserID", E}, {"UserName", T}, {"UserLogin", T}, {"Password", T}, {"UserSecurity", E}, {"Affectation", T}},
         {{ent(1), txt("Awa K."), txt("awa"), txt("1234"), ent(2), txt("Caisse")}}});
    b.push_back({"tblSecurityLevel",
                 {{"SecurityID", E}, {"SecurityLevel", T}},
                 {{ent(1), txt("Administrateur")}, {ent(2), txt("Caissier")}}});
    b.push_back({"T_Consignation",
                 {{"IdOperation", E}, {"DateOperation", D}, {"HeureOperation", D}, {"NomClient", T}, {"Operateur", T}},
                 {{ent(60), dh(2024, 7, 1), heure(12, 0), txt("Awa"), txt("Yao")}}});
    // IdOperation is text here but a whole number in T_Consignation, and the second row pads it
    // with spaces. Both lines belong to operation 60, so joining them takes trimming and
    // conversion.
    b.push_back({"tblProduitsConsignation",
                 {{"IdOperation", T}, {"Date_vente", D}, {"Désignation", T}, {"Prix_unitaire", M}, {"Quantité", R}},
                 {{txt("60"), dh(2024, 7, 1), txt("Flag 65cl"), fcfa(650), 6.0},
                  {txt(" 60 "), dh(2024, 7, 1), txt("Coca \"zéro\""), fcfa(400), 2.0}}});
    b.push_back({"T_OperationConsignation", {{"IdOperation", E}}, {{ent(60)}}});
    b.push_back({"T_CaisseConsigne",
                 {{"IdOperation", E}, {"DateOperation", D}, {"HeureOperation", D}, {"Operateur", T}},
                 {{ent(61), dh(2024, 7, 2), heure(13, 30), txt("Yao")}}});
    return b;
}

// Returns a reference into the vector, which adding or removing tables can invalidate. An unknown
// name throws, so a misspelt table in a test fails loudly instead of passing for an empty one.
Table& table(std::vector<Table>& base, const QString& nom) {
    auto it = std::find_if(base.begin(), base.end(), [&](const Table& t) { return t.nom == nom; });
    if (it == base.end()) throw std::invalid_argument("table absente du jeu de test");
    return *it;
}

// Unlike retirerColonne, does nothing when the name is not found.
void retirerTable(std::vector<Table>& base, const QString& nom) {
    base.erase(std::remove_if(base.begin(), base.end(), [&](const Table& t) { return t.nom == nom; }), base.end());
}

void retirerColonne(std::vector<Table>& base, const QString& nomTable, const QString& colonne) {
    Table& t = table(base, nomTable);
    for (size_t i = 0; i < t.colonnes.size(); ++i) {
        if (t.colonnes[i].nom != colonne) continue;
        // The cell at the same index leaves every row as well, otherwise the later values would
        // slide under the wrong headings. Rows too short to reach that index are left alone.
        t.colonnes.erase(t.colonnes.begin() + long(i));
        for (auto& l : t.lignes)
            if (i < l.size()) l.erase(l.begin() + long(i));
        // Stops at the first match, before the loop can go on with an index that the removal has
        // shifted.
        return;
    }
    throw std::invalid_argument("colonne absente du jeu de test");
}

QString ecrireOctets(const QString& nom, const QByteArray& octets) {
    const QString chemin = QDir(testsupport::dossierTemporaire()).filePath(nom);
    QFile f(chemin);
    // Comparing the byte count catches a partial write, and a file of the same name is replaced.
    // The QFile closes on return, so its content is flushed before the caller uses the path.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(octets) != octets.size())
        throw std::runtime_error("écriture du fichier de test impossible");
    return chemin;
}

QString ecrireFichier(const QString& nom, const std::vector<Table>& base, const Options& options) {
    return ecrireOctets(nom, ecrire(base, options));
}

Sortie lancerArguments(const QStringList& arguments, const QByteArray& entree) {
    QProcess p;
    p.start(QStringLiteral(TOLVANE_ORVIK), arguments);
    Sortie s;
    // If the program does not start within 30 seconds, the untouched Sortie is returned.
    if (!p.waitForStarted(30000)) return s;
    p.write(entree);
    // Closing the channel gives the program an end of input, without which one that reads to the
    // end would wait until the time-out.
    p.closeWriteChannel();
    p.waitForFinished(120000);
    // exitCode means something just for a normal exit, so a crash is reported as -2.
    s.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    s.sortie = p.readAllStandardOutput();
    s.erreur = p.readAllStandardError();
    return s;
}

// The password goes through standard input as one line and stays out of the argument list; an
// empty one still sends the line end.
Sortie lancer(const QString& chemin, const QByteArray& motDePasse) {
    return lancerArguments({"-DbPath", chemin}, motDePasse + "\n");
}

}  // namespace orviktest
