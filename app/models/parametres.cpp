/*
 * Builds the shop configuration, the reference lists and the user accounts from database rows, and
 * converts roles and permissions to and from their stored text. Ordinary columns are read
 * leniently and fall back to a default, while integer keys are strict and throw, since a record
 * under a wrong key would stand for another one. A configuration starts from its
 * default-constructed value, which fromJson overwrites column by column; copyWith derives a
 * changed copy from an existing one.
 */
#include "models/parametres.h"

#include "models/lecture_ligne.h"
#include "platform/erreurs.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

#include <cmath>
#include <limits>

// Named, not anonymous: the layer is built in unity batches with other models' helpers.
namespace parametres_lecture {

// Keys are whole numbers or the row is unusable.
qint64 cleEntiere(const DbLigne& l, const QString& colonne) {
    // A column with no value leaves ok false, so it throws just as "12a" does. Surrounding spaces
    // are accepted, and the message names the column so that the bad row can be found.
    const auto v = l.valeur(colonne);
    bool ok = false;
    const qint64 n = v ? v->trimmed().toLongLong(&ok) : 0;
    if (!ok) throw ErreurMetier(QStringLiteral("Valeur non entière dans la colonne %1").arg(colonne));
    return n;
}

// Takes the default for a column with no value, for text that is not a number and for a number
// that is not finite.
double reelOuDefaut(const DbLigne& l, const QString& colonne, double defaut) {
    const auto v = l.valeur(colonne);
    if (!v) return defaut;
    bool ok = false;
    const double d = v->trimmed().toDouble(&ok);
    return ok && std::isfinite(d) ? d : defaut;
}

// The value is read as 64 bits and then checked against the int range, so 3000000000 gives the
// default instead of being narrowed to some unrelated number.
int entierOuDefaut(const DbLigne& l, const QString& colonne, int defaut) {
    const auto n = lecture::entierOpt(l.valeur(colonne));
    if (!n || *n < std::numeric_limits<int>::min() || *n > std::numeric_limits<int>::max()) return defaut;
    return int(*n);
}

// An empty optional means "keep the field", whereas an optional holding an empty string does clear
// a text. T is deduced from both arguments, so the types must match exactly: an optional int for a
// double field does not compile.
template <class T>
void remplacer(T& champ, const std::optional<T>& valeur) {
    if (valeur) champ = *valeur;
}

}  // namespace parametres_lecture

// ---------------------------------------------------------------- ConfigCave

const QStringList& ConfigCave::affichagesStockReserve() {
    // The values fromJson accepts for affichage_stock_reserve. The list is built on the first call
    // and shared afterwards, so the returned reference stays valid.
    static const QStringList v{QStringLiteral("colonne"), QStringLiteral("exposant"), QStringLiteral("indice"),
                               QStringLiteral("point")};
    return v;
}

// A configuration made without any row: the class defaults with the name filled in. fromJson does
// not go through here and takes its fallback name from the class itself.
ConfigCave ConfigCave::_configVide() {
    ConfigCave c;
    c.nom = QStringLiteral("TOLVANE");
    return c;
}

// The fallback passed for each column is the value c already holds from its construction, so
// defaults are written once, in the class, and changing one there changes what an incomplete row
// gives.
ConfigCave ConfigCave::fromJson(const DbLigne& l) {
    ConfigCave c;
    auto t = [&](const char* col, const QString& defaut) { return l.texte(QLatin1String(col), defaut); };
    auto f = [&](const char* col, bool defaut) { return l.drapeau(QLatin1String(col), defaut); };
    c.nom = t("nom", c.nom);
    c.adresse = t("adresse", c.adresse);
    c.ville = t("ville", c.ville);
    c.pays = t("pays", c.pays);
    c.telephone = t("telephone", c.telephone);
    c.mobile1 = t("mobile1", c.mobile1);
    c.mobile2 = t("mobile2", c.mobile2);
    c.mobile3 = t("mobile3", c.mobile3);
    c.email = t("email", c.email);
    c.siteWeb = t("site_web", c.siteWeb);
    c.devise = t("devise", c.devise);
    c.rccm = t("rccm", c.rccm);
    c.ifu = t("ifu", c.ifu);
    c.numAutorisation = t("num_autorisation", c.numAutorisation);
    c.tauxTva = parametres_lecture::reelOuDefaut(l, QStringLiteral("taux_tva"), c.tauxTva);
    c.mentionsLegales = t("mentions_legales", c.mentionsLegales);
    c.enteteFacture = t("entete_facture", c.enteteFacture);
    c.regimeFiscal = t("regime_fiscal", c.regimeFiscal);
    c.formatFacture = t("format_facture", c.formatFacture);
    c.logoUrl = t("logo_url", c.logoUrl);
    c.logoData = t("logo_data", c.logoData);
    c.logoSurTickets = f("logo_sur_tickets", c.logoSurTickets);
    c.logoSurPdf = f("logo_sur_pdf", c.logoSurPdf);
    c.signataire = t("signataire", c.signataire);
    c.remiseActivee = f("remise_activee", c.remiseActivee);
    c.remiseDefautPct = parametres_lecture::reelOuDefaut(l, QStringLiteral("remise_defaut_pct"), c.remiseDefautPct);
    c.magasinActif = f("magasin_actif", c.magasinActif);
    c.imagesProduitsActives = f("images_produits_actives", c.imagesProduitsActives);
    c.routageCaisse = t("routage_caisse", c.routageCaisse);
    c.caissierUniqueActif = f("caissier_unique_actif", c.caissierUniqueActif);
    c.venteEnLotActivee = f("vente_lot_activee", c.venteEnLotActivee);
    c.venteEnLotVisiblePour = t("vente_lot_visible_pour", c.venteEnLotVisiblePour);
    c.venteEnLotCocheParDefaut = f("vente_lot_coche_defaut", c.venteEnLotCocheParDefaut);
    c.venteEnLotProduitsSansCasier = t("vente_lot_produits_sans_casier", c.venteEnLotProduitsSansCasier);
    // The text is checked before it is stored: "colonne" is taken, while "Colonne" or an unknown
    // word leaves the default in place.
    const QString reserve = t("affichage_stock_reserve", c.affichageStockReserve);
    if (affichagesStockReserve().contains(reserve)) c.affichageStockReserve = reserve;
    c.autoriserVenteStockReserve = f("autoriser_vente_stock_reserve", c.autoriserVenteStockReserve);
    c.affichageStockType = t("affichage_stock_type", c.affichageStockType);
    c.seuilStockMinimumDefaut =
        parametres_lecture::reelOuDefaut(l, QStringLiteral("seuil_stock_minimum_defaut"), c.seuilStockMinimumDefaut);
    c.mobileMoneyActif = f("mobile_money_actif", c.mobileMoneyActif);
    c.carteActif = f("carte_actif", c.carteActif);
    c.qteCasierActif = f("qte_casier_actif", c.qteCasierActif);
    // The number and its unit are read separately: an unreadable number falls back alone, and the
    // unit still comes from its own column.
    c.avoirMonnaieValiditeValeur = parametres_lecture::entierOuDefaut(
        l, QStringLiteral("avoir_monnaie_validite_valeur"), c.avoirMonnaieValiditeValeur);
    c.avoirMonnaieValiditeUnite = t("avoir_monnaie_validite_unite", c.avoirMonnaieValiditeUnite);
    c.avoirBoissonValiditeValeur = parametres_lecture::entierOuDefaut(
        l, QStringLiteral("avoir_boisson_validite_valeur"), c.avoirBoissonValiditeValeur);
    c.avoirBoissonValiditeUnite = t("avoir_boisson_validite_unite", c.avoirBoissonValiditeUnite);
    return c;
}

// Works on a copy, so the source is left as it was. Fields without a line here, such as tauxTva,
// signataire or caissierUniqueActif, are carried over unchanged; a new field needs its own line
// before a change to it can take effect.
ConfigCave ConfigCave::copyWith(const Changements& m) const {
    ConfigCave c = *this;
    parametres_lecture::remplacer(c.nom, m.nom);
    parametres_lecture::remplacer(c.adresse, m.adresse);
    parametres_lecture::remplacer(c.ville, m.ville);
    parametres_lecture::remplacer(c.pays, m.pays);
    parametres_lecture::remplacer(c.telephone, m.telephone);
    parametres_lecture::remplacer(c.mobile1, m.mobile1);
    parametres_lecture::remplacer(c.mobile2, m.mobile2);
    parametres_lecture::remplacer(c.mobile3, m.mobile3);
    parametres_lecture::remplacer(c.email, m.email);
    parametres_lecture::remplacer(c.siteWeb, m.siteWeb);
    parametres_lecture::remplacer(c.devise, m.devise);
    parametres_lecture::remplacer(c.rccm, m.rccm);
    parametres_lecture::remplacer(c.ifu, m.ifu);
    parametres_lecture::remplacer(c.numAutorisation, m.numAutorisation);
    parametres_lecture::remplacer(c.logoUrl, m.logoUrl);
    parametres_lecture::remplacer(c.logoData, m.logoData);
    parametres_lecture::remplacer(c.logoSurTickets, m.logoSurTickets);
    parametres_lecture::remplacer(c.logoSurPdf, m.logoSurPdf);
    parametres_lecture::remplacer(c.remiseActivee, m.remiseActivee);
    parametres_lecture::remplacer(c.remiseDefautPct, m.remiseDefautPct);
    parametres_lecture::remplacer(c.magasinActif, m.magasinActif);
    parametres_lecture::remplacer(c.imagesProduitsActives, m.imagesProduitsActives);
    parametres_lecture::remplacer(c.routageCaisse, m.routageCaisse);
    parametres_lecture::remplacer(c.venteEnLotActivee, m.venteEnLotActivee);
    parametres_lecture::remplacer(c.venteEnLotVisiblePour, m.venteEnLotVisiblePour);
    parametres_lecture::remplacer(c.venteEnLotCocheParDefaut, m.venteEnLotCocheParDefaut);
    parametres_lecture::remplacer(c.venteEnLotProduitsSansCasier, m.venteEnLotProduitsSansCasier);
    parametres_lecture::remplacer(c.affichageStockReserve, m.affichageStockReserve);
    parametres_lecture::remplacer(c.autoriserVenteStockReserve, m.autoriserVenteStockReserve);
    parametres_lecture::remplacer(c.affichageStockType, m.affichageStockType);
    parametres_lecture::remplacer(c.seuilStockMinimumDefaut, m.seuilStockMinimumDefaut);
    parametres_lecture::remplacer(c.mobileMoneyActif, m.mobileMoneyActif);
    parametres_lecture::remplacer(c.carteActif, m.carteActif);
    parametres_lecture::remplacer(c.qteCasierActif, m.qteCasierActif);
    parametres_lecture::remplacer(c.avoirMonnaieValiditeValeur, m.avoirMonnaieValiditeValeur);
    parametres_lecture::remplacer(c.avoirMonnaieValiditeUnite, m.avoirMonnaieValiditeUnite);
    parametres_lecture::remplacer(c.avoirBoissonValiditeValeur, m.avoirBoissonValiditeValeur);
    parametres_lecture::remplacer(c.avoirBoissonValiditeUnite, m.avoirBoissonValiditeUnite);
    return c;
}

// ---------------------------------------------------------------- reference lists

Caisse Caisse::fromJson(const DbLigne& l) {
    Caisse c;
    c.id = parametres_lecture::cleEntiere(l, QStringLiteral("id"));
    c.nom = l.texte(QStringLiteral("nom"));
    c.actif = l.drapeau(QStringLiteral("actif"));
    return c;
}

Emballage Emballage::fromJson(const DbLigne& l) {
    Emballage e;
    e.id = parametres_lecture::cleEntiere(l, QStringLiteral("id"));
    e.nom = l.texte(QStringLiteral("nom"));
    // Reduced to two values: anything but the exact text "palette", an empty text included,
    // becomes "emballage", so later code has no third case to handle.
    e.type = l.texte(QStringLiteral("type")) == u"palette" ? QStringLiteral("palette") : QStringLiteral("emballage");
    e.valeur = l.montant(QStringLiteral("valeur"));
    e.actif = l.drapeau(QStringLiteral("actif"));
    // Unlike actif, this flag passes true as its fallback.
    e.livrable = l.drapeau(QStringLiteral("livrable"), true);
    return e;
}

Banque Banque::fromJson(const DbLigne& l) {
    Banque b;
    b.id = parametres_lecture::cleEntiere(l, QStringLiteral("id"));
    b.nom = l.texte(QStringLiteral("nom"));
    b.actif = l.drapeau(QStringLiteral("actif"));
    return b;
}

CompteBancaire CompteBancaire::fromJson(const DbLigne& l) {
    CompteBancaire c;
    c.id = parametres_lecture::cleEntiere(l, QStringLiteral("id"));
    // The bank is as mandatory as the account's own id: a NULL banque_id makes the whole read
    // throw rather than attach the account to a bank 0.
    c.banqueId = parametres_lecture::cleEntiere(l, QStringLiteral("banque_id"));
    c.intitule = l.texte(QStringLiteral("intitule"));
    // Kept as text, so leading zeros survive.
    c.numeroCompte = l.texte(QStringLiteral("numero_compte"));
    c.actif = l.drapeau(QStringLiteral("actif"));
    return c;
}

CodePaiementMobile CodePaiementMobile::fromJson(const DbLigne& l) {
    CodePaiementMobile c;
    c.id = parametres_lecture::cleEntiere(l, QStringLiteral("id"));
    c.libelle = l.texte(QStringLiteral("libelle"));
    c.code = l.texte(QStringLiteral("code"));
    c.detenteur = l.texte(QStringLiteral("detenteur"));
    c.actif = l.drapeau(QStringLiteral("actif"));
    return c;
}

// ---------------------------------------------------------------- accounts

const QList<RoleUtilisateur>& tousLesRoles() {
    // roleDepuisTexte searches this list, so a role added to the enum but left out here would be
    // written by its name and read back as caissier.
    static const QList<RoleUtilisateur> r{RoleUtilisateur::admin, RoleUtilisateur::gerant, RoleUtilisateur::caissier,
                                          RoleUtilisateur::comptable, RoleUtilisateur::serveur};
    return r;
}

QString nomRole(RoleUtilisateur r) {
    switch (r) {
        case RoleUtilisateur::admin:
            return QStringLiteral("admin");
        case RoleUtilisateur::gerant:
            return QStringLiteral("gerant");
        case RoleUtilisateur::caissier:
            return QStringLiteral("caissier");
        case RoleUtilisateur::comptable:
            return QStringLiteral("comptable");
        case RoleUtilisateur::serveur:
            return QStringLiteral("serveur");
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer. The
    // switch has no default label, which lets the compiler warn when a new role has no case.
    return QStringLiteral("caissier");
}

// Inverts nomRole by trying each role, so the stored names are spelled in one place only. The
// match is exact: an empty text, an unknown one or "Admin" gives caissier, and a damaged role
// therefore never reads as admin.
RoleUtilisateur roleDepuisTexte(const QString& t) {
    for (RoleUtilisateur r : tousLesRoles())
        if (nomRole(r) == t) return r;
    return RoleUtilisateur::caissier;
}

// With one of the two names empty, the joining space would be left at an end; trimmed removes it.
QString Utilisateur::nomComplet() const { return (prenom + u' ' + nom).trimmed(); }

// The first name's letter comes first: "a..." and "k..." give "AK". One empty name leaves a single
// letter, and two give "?" so that there is something to display.
QString Utilisateur::initiales() const {
    QString i;
    if (!prenom.isEmpty()) i += prenom.left(1);
    if (!nom.isEmpty()) i += nom.left(1);
    return i.isEmpty() ? QStringLiteral("?") : i.toUpper();
}

// NULL, an empty text, broken JSON or JSON that is not an array all give an empty list, hence no
// permission rather than an error. A bad element is skipped alone; the others keep their order,
// duplicates included.
QList<int> Utilisateur::_parsePermissions(const std::optional<QString>& valeur) {
    QList<int> out;
    if (!valeur || valeur->isEmpty()) return out;
    const QJsonDocument doc = QJsonDocument::fromJson(valeur->toUtf8());
    if (!doc.isArray()) return out;
    for (const QJsonValue& e : doc.array()) {
        // Each element is read through its text form: 9 and "9" both count, 3.5 and "x" do not.
        QString texte;
        if (e.isString()) {
            texte = e.toString();
        } else if (e.isDouble()) {
            const QVariant v = e.toVariant();
            // A number with a fraction comes out of toVariant as a double, so this type test is
            // what drops 3.5 instead of rounding it to a neighbouring permission.
            if (v.typeId() != QMetaType::LongLong && v.typeId() != QMetaType::Int) continue;
            texte = v.toString();
        } else {
            continue;
        }
        bool ok = false;
        const qint64 n = texte.toLongLong(&ok);
        // The bounds are tested before narrowing to int: 0 is kept, while -1 and 3000000000 are
        // dropped.
        if (ok && n >= 0 && n <= std::numeric_limits<int>::max()) out.append(int(n));
    }
    return out;
}

// Writes the form _parsePermissions reads back: 1 and 4 give "[1,4]", and an empty list gives
// "[]", which reads as empty again.
QString Utilisateur::permissionsEnJson(const QList<int>& permissions) {
    QJsonArray a;
    for (int p : permissions) a.append(p);
    return QString::fromUtf8(QJsonDocument(a).toJson(QJsonDocument::Compact));
}

Utilisateur Utilisateur::fromJson(const DbLigne& l) {
    Utilisateur u;
    u.id = parametres_lecture::cleEntiere(l, QStringLiteral("id"));
    u.nom = l.texte(QStringLiteral("nom"));
    u.prenom = l.texte(QStringLiteral("prenom"));
    u.login = l.texte(QStringLiteral("login"));
    u.role = roleDepuisTexte(l.texte(QStringLiteral("role")));
    // Unlike id, a missing or unreadable register does not throw: it stays empty, which remains
    // distinct from a register numbered 0.
    u.caisseId = lecture::entierOpt(l.valeur(QStringLiteral("caisse_id")));
    u.actif = l.drapeau(QStringLiteral("actif"));
    const QDateTime d = l.dateHeure(QStringLiteral("derniere_connexion"));
    // An invalid date is not stored, so derniereConnexion keeps its initial value and a reader
    // need not test for an invalid date.
    if (d.isValid()) u.derniereConnexion = d;
    u.permissions = _parsePermissions(l.valeur(QStringLiteral("permissions")));
    return u;
}
