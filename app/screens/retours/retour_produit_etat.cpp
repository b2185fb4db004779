/*
 * Holds the rules for entering a return, with no widget involved: a product picked from the
 * filtered catalogue fills the quick entry, _ajouterLigne() moves it into the basket, and
 * refusValidation() says whether the whole may be saved. Texts are kept as typed and parsed when
 * needed. `panier` and `textesQte` are kept in step by product id, so code that adds, changes or
 * removes a line has to update both.
 */
#include "screens/retours/retour_produit_etat.h"

#include "core/utils/formatters.h"
#include "screens/shared/formats_vente.h"

namespace retoursecran {

QString nfQ(Quantite q) { return texteQuantite(q); }

// Goes through the same reader as qteLue(), so a basket field and the quick entry accept the same
// forms.
Quantite lireQuantitePanier(const QString& texte) { return vente::lireQuantite(texte); }

}  // namespace retoursecran

// Case is ignored but accents are not: "cafe" does not find "Café". choisirProduit() calls this
// again to resolve a row, so the result must depend on the state alone.
QList<StockProduit> RetourProduitEtat::_produitsFiltres() const {
    const QString q = rechercheCatalogue.trimmed().toLower();
    if (q.isEmpty()) return produits;
    QList<StockProduit> r;
    for (const StockProduit& p : produits)
        if (p.nom.toLower().contains(q)) r << p;
    return r;
}

// The telephone is compared as stored: digits typed without spaces do not match a number stored
// with them.
QList<Client> RetourProduitEtat::_clientsFiltres() const {
    const QString q = rechercheClient.toLower().trimmed();
    if (q.isEmpty()) return clients;
    QList<Client> r;
    for (const Client& c : clients)
        if (c.nomComplet().toLower().contains(q) || c.telephone.contains(q)) r << c;
    return r;
}

QList<Utilisateur> RetourProduitEtat::serveursOfferts() const {
    QList<Utilisateur> r;
    for (const Utilisateur& u : serveurs)
        if (presents.contains(u.id)) r << u;
    return r;
}

// Searches the full waiter list, not just those present, and returns the login where the screen's
// list shows the full name. An id that is not found gives an empty text.
QString RetourProduitEtat::_serveurNomPour() const {
    if (!serveurId) return {};
    for (const Utilisateur& u : serveurs)
        if (u.id == *serveurId) return u.login;
    return {};
}

void RetourProduitEtat::_selectionnerProduit(const StockProduit& p) {
    produitSelectionne = p;
    // The price passes through text in whole units, and the basket line later takes what is read
    // back from that text, not `pvStandard` itself.
    prixSaisie = QString::number(p.pvStandard.arrondiUnites());
    qteSaisie = QStringLiteral("1");
}

bool RetourProduitEtat::choisirProduit(int rang) {
    const QList<StockProduit> liste = _produitsFiltres();
    if (rang < 0 || rang >= liste.size()) return false;
    _selectionnerProduit(liste.at(rang));
    return true;
}

Quantite RetourProduitEtat::qteLue() const { return vente::lireQuantite(qteSaisie); }
Montant RetourProduitEtat::prixLu() const { return Montant::lireSaisieCaisse(prixSaisie); }

int RetourProduitEtat::rang(qint64 produitId) const {
    for (int i = 0; i < panier.size(); ++i)
        if (panier[i].produit.id == produitId) return i;
    return -1;
}

// A product already in the basket is merged into its line and the last price applies to the whole
// line. With 2 at 500 in the basket, adding 3 at 450 leaves 5 at 450, or 2250. A refusal changes
// nothing, so the typed entry stays available for correction.
RetourProduitEtat::Ajout RetourProduitEtat::_ajouterLigne() {
    if (!produitSelectionne) return Ajout::aucunProduit;
    const Quantite q = qteLue();
    if (q <= Quantite()) return Ajout::quantiteInvalide;
    const Montant prix = prixLu();
    const qint64 id = produitSelectionne->id;
    const int i = rang(id);
    if (i >= 0) {
        panier[i].quantite += q;
        panier[i].prixUnitaire = prix;
    } else {
        panier.push_back({*produitSelectionne, q, prix});
    }
    // The row is looked up again because `i` is still -1 when the line has just been appended.
    textesQte[id] = retoursecran::nfQ(panier[rang(id)].quantite);
    produitSelectionne.reset();
    qteSaisie = QStringLiteral("1");
    prixSaisie.clear();
    return Ajout::ajoute;
}

void RetourProduitEtat::_setPanierQte(qint64 produitId, Quantite q) {
    const int i = rang(produitId);
    if (i < 0) return;
    if (q <= Quantite()) {
        _retirerDuPanier(produitId);
        return;
    }
    panier[i].quantite = q;
    textesQte[produitId] = retoursecran::nfQ(q);
}

// An unknown id is ignored, so a late request for a line that has already gone does no harm.
void RetourProduitEtat::_retirerDuPanier(qint64 produitId) {
    const int i = rang(produitId);
    if (i < 0) return;
    textesQte.remove(produitId);
    panier.removeAt(i);
}

void RetourProduitEtat::definirPrixLigne(qint64 produitId, const QString& texte) {
    const int i = rang(produitId);
    if (i < 0 || texte.trimmed().isEmpty()) return;
    panier[i].prixUnitaire = Montant::lireSaisieCaisse(texte);
}

Montant RetourProduitEtat::_totalMontant() const {
    Montant t;
    for (const LigneRetour& l : panier) t += l.prixUnitaire * l.quantite;
    return t;
}

bool RetourProduitEtat::saisirClient(const QString& texte) {
    rechercheClient = texte;
    // The comparison is exact, so changing one character of a chosen name drops the client and
    // prevents crediting an account the field no longer names. The result depends on the text
    // alone, not on whether a client matches.
    if (client && texte != client->nomComplet()) client.reset();
    return !texte.trimmed().isEmpty();
}

void RetourProduitEtat::choisirClient(const Client& c) {
    client = c;
    rechercheClient = c.nomComplet();
}

void RetourProduitEtat::effacerClient() {
    client.reset();
    rechercheClient.clear();
}

// The first failing check wins, so an empty basket is reported before a missing client. Cash
// refunds need no client.
QString RetourProduitEtat::refusValidation() const {
    if (panier.isEmpty()) return QStringLiteral("Ajoutez au moins un produit");
    if (mode == u"compte" && !client) return QStringLiteral("Sélectionnez un client pour créditer un compte");
    return {};
}

QString RetourProduitEtat::clientNomTicket() const {
    return client ? client->nomComplet() : QStringLiteral("Client de passage");
}

void RetourProduitEtat::_reset(const QDateTime& maintenant) {
    textesQte.clear();
    panier.clear();
    effacerClient();
    mode = QStringLiteral("especes");
    notes.clear();
    date = maintenant;
    produitSelectionne.reset();
    qteSaisie = QStringLiteral("1");
    prixSaisie.clear();
}
