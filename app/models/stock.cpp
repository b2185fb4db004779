/*
 * Builds the product, movement, inventory and supplier-order records from database rows, and
 * computes the figures and wording derived from them. Each fromJson reads its columns by name
 * through the lecture helpers; a second name in the list is another column accepted for the same
 * field. An inventory or an order receives its child rows separately and parses each with the line
 * type's own fromJson, in the order given. The conditionnement functions rest on one crate size
 * per product, where 0 means the product is counted in units.
 */
#include "models/stock.h"

#include "models/lecture_ligne.h"
#include "models/mouvements_stock.h"

StockProduit StockProduit::fromJson(const DbLigne& l) {
    StockProduit p;
    p.id = lecture::entier(l, {"id"});
    p.nom = lecture::texte(l, {"nom"});
    p.codeBarre = lecture::texte(l, {"code_barre"});
    p.reference = lecture::texte(l, {"reference"});
    p.categorie = lecture::texte(l, {"categorie"}, QStringLiteral("autre"));
    p.unite = lecture::texte(l, {"unite"}, QStringLiteral("unité"));
    p.qteParCasier = lecture::quantite(l, {"qte_par_casier"});
    p.emballageId = lecture::entierOpt(l, {"emballage_id"});
    p.prixAchat = lecture::montant(l, {"prix_achat"});
    p.stockActuel = lecture::quantite(l, {"stock_actuel"});
    p.stockMagasin = lecture::quantite(l, {"stock_magasin"});
    p.stockReserve = lecture::quantite(l, {"stock_reserve"});
    p.stockMinimum = lecture::quantite(l, {"stock_minimum"});
    p.pvStandard = lecture::montant(l, {"pv_standard"});
    p.fournisseurId = lecture::entierOpt(l, {"fournisseur_id"});
    p.origine = lecture::texte(l, {"origine"});
    // Only the text "1" switches these two flags on; a missing or different value leaves them off.
    p.venteADecouvert = lecture::texte(l, {"vente_a_decouvert"}) == u"1";
    p.venduAuPoids = lecture::texte(l, {"vendu_au_poids"}) == u"1";
    p.codeBalance = lecture::texte(l, {"code_balance"});
    // The test is reversed here: only "0" makes the product unavailable, so a reader that does not
    // select this column still gets an available product.
    p.disponibleJour = lecture::texte(l, {"disponible_jour"}) != u"0";
    const auto image = lecture::premiere(l, {"image_data"});
    if (image && !image->isEmpty()) p.imageData = *image;
    return p;
}

StockProduit StockProduit::sansLigne(const QString& nom, Quantite qteParCasier) {
    StockProduit p;
    p.nom = nom;
    p.qteParCasier = qteParCasier;
    // The member default is "autre", which would present a product known only by name as belonging
    // to that category. The other fields keep their defaults, so id stays 0.
    p.categorie.clear();
    return p;
}

// A crate size of 0 or below gives 1, so a caller can multiply or divide by the result without
// testing for products sold without crates. conditionnement::facteur applies the same rule and
// must stay in step.
Quantite StockProduit::facteurCasier() const { return qteParCasier > Quantite() ? qteParCasier : Quantite::entiere(1); }

StockMouvement StockMouvement::fromJson(const DbLigne& l) {
    StockMouvement m;
    m.id = lecture::entier(l, {"id"});
    m.boissonId = lecture::entier(l, {"boisson_id", "produit_id"});
    m.produitNom = lecture::texte(l, {"produit_nom"});
    m.produitUnite = lecture::texte(l, {"produit_unite"}, QStringLiteral("unité"));
    m.type = lecture::texte(l, {"type_mouvement", "type"});
    m.quantite = lecture::quantite(l, {"quantite"});
    m.stockAvant = lecture::quantite(l, {"stock_avant"});
    m.stockApres = lecture::quantite(l, {"stock_apres"});
    // stockAvant and stockApres are plain quantities and cannot tell a missing value from a stored
    // 0, so presence is read again through the optional reader. signe() compares the two stocks
    // only when this is true.
    m.stocksEnregistres =
        lecture::quantiteOpt(l, {"stock_avant"}).has_value() && lecture::quantiteOpt(l, {"stock_apres"}).has_value();
    m.motif = lecture::texte(l, {"motif"});
    m.origineStock = lecture::texte(l, {"origine_stock"}, QStringLiteral("boutique"));
    m.retraitId = lecture::entierOpt(l, {"retrait_id"});
    m.prixUnitaireRetrait = lecture::montantOpt(l, {"prix_unitaire_retrait"});
    m.reference = lecture::texte(l, {"reference", "ref_source"});
    m.userNom = lecture::texte(l, {"user_nom"});
    m.agentTexte = lecture::texte(l, {"agent_texte"});
    m.createdAt = lecture::dateHeure(l, {"created_at"}).value_or(QDateTime());
    m.createdBy = lecture::entierOpt(l, {"created_by"});
    m.retraitAnnuleAt = lecture::dateHeure(l, {"retrait_annule_at"});
    return m;
}

QString StockMouvement::typeLabel() const { return mouvements::libelleType(type); }

QString StockMouvement::signe() const {
    // The && is evaluated before the ?:, so the type decides whenever a stock is missing or both
    // are equal. An adjustment from 10 to 7 gives "-", one from 7 to 10 gives "+", and one from 10
    // to 10 falls back to its type and gives "-".
    const bool hausse = stocksEnregistres && stockAvant != stockApres ? stockApres > stockAvant
                                                                      : type == QLatin1String(mouvements::kEntree);
    return hausse ? QStringLiteral("+") : QStringLiteral("-");
}

StockInventaireLigne StockInventaireLigne::fromJson(const DbLigne& l) {
    StockInventaireLigne x;
    x.id = lecture::entier(l, {"id"});
    x.boissonId = lecture::entier(l, {"boisson_id", "produit_id"});
    x.produitNom = lecture::texte(l, {"produit_nom"});
    x.produitUnite = lecture::texte(l, {"produit_unite"}, QStringLiteral("unité"));
    x.stockTheorique = lecture::quantite(l, {"stock_theorique", "qte_systeme"});
    x.prixAchatMoyen = lecture::montant(l, {"prix_achat_moyen"});
    // Stays optional so that a counted 0 differs from a line not counted yet; valeurEcart() and
    // nbLignesSaisies() both depend on that difference.
    x.stockReel = lecture::quantiteOpt(l, {"stock_reel", "qte_comptee"});
    x.categorie = lecture::texte(l, {"categorie"});
    return x;
}

Montant StockInventaireLigne::valeurEcart() const {
    if (!stockReel) return {};
    // The sign tells the direction: 8 counted for 10 expected at a price of 500 gives -1000, a
    // shortage, while a surplus is positive.
    return prixAchatMoyen * (*stockReel - stockTheorique);
}

StockInventaire StockInventaire::fromJson(const DbLigne& l, const QList<DbLigne>& lignes) {
    StockInventaire inv;
    inv.id = lecture::entier(l, {"id"});
    inv.statut = lecture::texte(l, {"statut"}, QStringLiteral("en_cours"));
    inv.origineStock = lecture::texte(l, {"origine_stock"}, QStringLiteral("boutique"));
    // Keeps what stands before the first space, so a day followed by a time loses the time; a text
    // without a space is kept whole.
    inv.dateDebut = lecture::texte(l, {"created_at", "date_debut"}).section(u' ', 0, 0);
    inv.clotureAt = lecture::premiere(l, {"cloture_at"});
    inv.notes = lecture::texte(l, {"notes"});
    inv.createdByNom = lecture::texte(l, {"created_by_nom"});
    for (const DbLigne& x : lignes) inv.lignes.append(StockInventaireLigne::fromJson(x));
    inv.groupeId = lecture::entierOpt(l, {"groupe_id"});
    return inv;
}

// A line counted at 0 is included, since only the presence of stockReel is tested.
int StockInventaire::nbLignesSaisies() const {
    int n = 0;
    for (const auto& x : lignes)
        if (x.stockReel) ++n;
    return n;
}

StockApproLigne StockApproLigne::fromJson(const DbLigne& l) {
    StockApproLigne x;
    x.id = lecture::entier(l, {"id"});
    x.boissonId = lecture::entier(l, {"boisson_id", "produit_id"});
    x.produitNom = lecture::texte(l, {"produit_nom"});
    x.produitUnite = lecture::texte(l, {"produit_unite"}, QStringLiteral("unité"));
    x.parCasier = lecture::quantite(l, {"produit_par_casier"});
    x.quantite = lecture::quantite(l, {"quantite", "qte_commandee"});
    x.qteRecue = lecture::quantite(l, {"qte_recue"});
    x.prixUnitaire = lecture::montant(l, {"prix_unitaire"});
    x.produitPrixAchat = lecture::montant(l, {"produit_prix_achat"});
    return x;
}

ApproEmballageLigne ApproEmballageLigne::fromJson(const DbLigne& l) {
    ApproEmballageLigne x;
    x.emballageId = lecture::entier(l, {"emballage_id"});
    x.nom = lecture::texte(l, {"nom"});
    x.qteEnvoyees = lecture::quantite(l, {"qte_envoyees"});
    x.qteRetournees = lecture::quantite(l, {"qte_retournees"});
    return x;
}

StockAppro StockAppro::fromJson(const DbLigne& l, const QList<DbLigne>& lignes, const QList<DbLigne>& emballages) {
    StockAppro a;
    a.id = lecture::entier(l, {"id"});
    a.fournisseurId = lecture::entierOpt(l, {"fournisseur_id"});
    a.fournisseurNom = lecture::texte(l, {"fournisseur_nom"});
    a.date = lecture::dateHeure(l, {"created_at", "date_commande"}).value_or(QDateTime());
    a.notes = lecture::texte(l, {"notes"});
    a.statut = lecture::texte(l, {"statut"}, QStringLiteral("en_attente"));
    a.montantTotal = lecture::montant(l, {"montant_total", "total_ht"});
    a.montantPaye = lecture::montant(l, {"montant_paye"});
    // Lines and packaging rows are appended without filtering, so the caller must pass only those
    // of this order.
    for (const DbLigne& x : lignes) a.lignes.append(StockApproLigne::fromJson(x));
    for (const DbLigne& x : emballages) a.emballages.append(ApproEmballageLigne::fromJson(x));
    return a;
}

namespace conditionnement {

// The comparison is strict: a crate of exactly 1 unit is worded and counted as units, which agrees
// with its factor of 1.
bool enCasiers(const Quantite& parCasier) { return parCasier > Quantite::entiere(1); }

Quantite facteur(const Quantite& parCasier) { return parCasier > Quantite() ? parCasier : Quantite::entiere(1); }

QString nombre(const Quantite& q) {
    // The division is exact because the quantity is whole: 48000 thousandths give "48".
    if (q.estEntiere()) return QString::number(q.enMilliemes() / 1000);
    // Three decimals show a quantity in thousandths completely. 1.5 becomes "1.500", then "1.5",
    // then "1,5". The loop cannot reach the point, because a quantity that is not whole has a
    // decimal other than 0; the whole case must therefore be handled first.
    QString t = QString::number(q.enDouble(), 'f', 3);
    while (t.endsWith(u'0')) t.chop(1);
    return t.replace(u'.', u',');
}

// With a unit price of 250, a crate of 12 gives 3000 and a crate size of 0 gives 250.
Montant prixOffert(const Montant& prixUnite, const Quantite& parCasier) { return prixUnite * facteur(parCasier); }

QString libelleQuantite(const Quantite& parCasier) {
    return enCasiers(parCasier) ? QStringLiteral("Casiers de ") + nombre(parCasier) : QStringLiteral("Unités");
}

QString libellePrix(const Quantite& parCasier) {
    return enCasiers(parCasier) ? QStringLiteral("Prix casier") : QStringLiteral("Prix unit.");
}

QString equivalence(const Quantite& qte, const Quantite& parCasier) {
    const auto pluriel = [](const Quantite& q, const char* un) {
        // The literals hold an accented letter, hence fromUtf8. Each side of the equality takes
        // its own plural, and 0 stays singular: "0 casier = 0 unité".
        return nombre(q) + u' ' + QString::fromUtf8(un) + (q > Quantite::entiere(1) ? QStringLiteral("s") : QString());
    };
    if (!enCasiers(parCasier)) return pluriel(qte, "unité");
    return pluriel(qte, "casier") + QStringLiteral(" = ") + pluriel(qte * parCasier, "unité");
}

}  // namespace conditionnement
