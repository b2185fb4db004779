/*
 * Reads and writes a shop's settings in the database: its record and logo, tills, packaging,
 * banks, mobile payment codes, user accounts and the waiters' daily presence. The reads sit in
 * ParametresLecture and check no right; the writes sit in ParametresService and check the
 * signed-in user's rights before they send any SQL. Plain statements go through the helpers of
 * parametres_service_detail, which log a failure under the calling method's name and throw it
 * again. Account writes first obtain from exigerCompte an SQL condition limiting the rows they may
 * touch, and most then judge the stored account under a row lock.
 */
#include "services/parametres/parametres_service.h"

#include "core/utils/bornes_saisie.h"
#include "platform/bcrypt.h"
#include "platform/fichier_image.h"
#include "platform/journal.h"
#include "services/auth/auth_service.h"
#include "services/auth/regle_comptes.h"
#include "services/commun/database_service.h"
#include "services/commun/droits_session.h"
#include "services/commun/session_utilisateur.h"

#include <array>

// Only the session's address is kept, so the session must outlive this object. Each call reads it
// afresh: a sign-out or a change of rights in that session counts from the next call on.
ParametresService::ParametresService(DatabaseService& db, const SessionUtilisateur& session)
    : ParametresLecture(db), session_(&session) {}

bool ParametresService::permet(::Droit droit) const { return droits::possede(session_, droit); }

// The action is an infinitive phrase such as "de créer une caisse"; a new caller should pass one
// of the same form.
void ParametresService::exiger(::Droit droit, const QString& action) const { droits::exiger(session_, droit, action); }

// On return garde holds an SQL condition, so callers may dereference it, and the session is known
// to have a user. Account methods must call this before they use *garde or *session_->userId().
void ParametresService::exigerCompte(std::optional<QString>& garde, ActionCompte action, bool compteServeur) const {
    garde = gardeCompte(action, compteServeur);
    // gardeCompte gives no condition both for a missing user and for a missing right. Testing the
    // user first keeps the two messages apart.
    if (!session_ || !session_->userId()) throw DroitRefuseException(QStringLiteral("Aucun utilisateur connecté."));
    if (!garde)
        throw DroitRefuseException(
            action == ActionCompte::creer      ? QStringLiteral("Vous n'avez pas le droit de créer un compte.")
            : action == ActionCompte::modifier ? QStringLiteral("Vous n'avez pas le droit de modifier ce compte.")
                                               : QStringLiteral("Vous n'avez pas le droit de supprimer ce compte."));
}

// An empty avant means there is no earlier state to compare with, as for a new account. The
// session is dereferenced further down, so exigerCompte must have passed before this call.
void ParametresService::exigerAutorise(const QString& role, const QList<int>& permissions,
                                       const std::optional<CompteStocke>& avant) const {
    if (!compteAutorise(role, permissions, avant))
        throw DroitRefuseException(
            QStringLiteral("Vous ne pouvez pas donner ce rôle ou ces droits, ni changer les vôtres."));
}

namespace parametres_service_detail {

// The log line's operation: "ParametresService.<the calling function>".
QString operation(const char* fonction) { return QStringLiteral("ParametresService.") + QLatin1String(fonction); }

// Maps every row or fails as a whole: the read or one unreadable row throws.
template <class T>
QList<T> lireListe(DatabaseService& db, const QString& sql, const SqlParams& params = {},
                   const char* fonction = __builtin_FUNCTION()) {
    // __builtin_FUNCTION() as a default argument is evaluated where the call is written: a call
    // made in getBanques is logged as "ParametresService.getBanques". A helper placed in between
    // must hand the name on, or its own name would be logged.
    try {
        const DbResultat r = db.query(sql, params);
        QList<T> out;
        out.reserve(r.lignes.size());
        for (const DbLigne& l : r.lignes) out.append(T::fromJson(l));
        return out;
    } catch (const std::exception& e) {
        journal::erreur(operation(fonction), e);
        throw;
    }
}

// As lireListe, for the lists a page fills a drop-down with: a failed read leaves it empty.
template <class T>
QList<T> lireListeOuVide(DatabaseService& db, const QString& sql, const SqlParams& params = {},
                         const char* fonction = __builtin_FUNCTION()) {
    try {
        // The name is passed explicitly, since the default would log lireListeOuVide instead of
        // the method that asked for the list.
        return lireListe<T>(db, sql, params, fonction);
    } catch (const std::exception&) {
        // The caller cannot tell this from an empty table. Code that must know the difference has
        // to use lireListe.
        return {};  // logged by lireListe
    }
}

// Found rows are counted, so rewriting equal values still counts as reaching the row.
qint64 executer(DatabaseService& db, const QString& sql, const SqlParams& params,
                const char* fonction = __builtin_FUNCTION()) {
    try {
        // The count lets executerSurUneLigne spot a row that no longer exists; callers of executer
        // that ignore it accept a write that reaches nothing.
        return db.query(sql, params).lignesAffectees;
    } catch (const std::exception& e) {
        journal::erreur(operation(fonction), e);
        throw;
    }
}

// A record with id 0 is new and inserted; any other is updated by its id.
void enregistrer(DatabaseService& db, qint64 id, const QString& insertion, const QString& modification,
                 SqlParams params, const char* fonction = __builtin_FUNCTION()) {
    // The insertion gets the parameters without an id, because its text has no :id and the
    // database numbers the row.
    if (id == 0) {
        executer(db, insertion, params, fonction);
        return;
    }
    // params was taken by value, so adding the id changes only this copy. With id 7 the
    // modification runs with :id = 7.
    params.insert(QStringLiteral("id"), id);
    executer(db, modification, params, fonction);
}

const QString kBoutiqueIntrouvable = QStringLiteral("La fiche de la boutique est introuvable.");
const QString kCompteIntrouvable = QStringLiteral("Ce compte est introuvable ou protégé.");

// The write must reach a row: `refus` otherwise, nothing written.
void executerSurUneLigne(DatabaseService& db, const QString& sql, const SqlParams& params, const QString& refus,
                         const char* fonction = __builtin_FUNCTION()) {
    // Thrown outside executer's try block, so this refusal reaches the caller without being logged
    // as a database failure.
    if (executer(db, sql, params, fonction) == 0) throw ErreurMetier(refus);
}

// Makes empty text and absent text the same thing. It serves when reading the backup post and when
// writing the names cached with a presence.
std::optional<QString> ouRien(const QString& t) { return t.isEmpty() ? std::nullopt : std::optional<QString>(t); }

}  // namespace parametres_service_detail

namespace ps_detail = parametres_service_detail;

// ---------------------------------------------------------------- shop record

ConfigCave ParametresLecture::getConfig() const {
    // Three outcomes: the stored record, plain defaults when the table has no row, and defaults
    // marked as failed when the read or the mapping throws. The page can be shown in each case,
    // but sauvegarderConfig refuses the marked one.
    try {
        const DbResultat r = db_.query(QStringLiteral("SELECT * FROM boutiques LIMIT 1"));
        if (r.lignes.isEmpty()) return ConfigCave::_configVide();
        return ConfigCave::fromJson(r.lignes.first());
    } catch (const std::exception& e) {
        journal::erreur("ParametresService.getConfig", e);
        return ParametresService::_configEchouee();
    }
}

// The mark travels inside the returned object, so a page that edits this ConfigCave and hands it
// back still carries it to sauvegarderConfig.
ConfigCave ParametresService::_configEchouee() {
    ConfigCave c = ConfigCave::_configVide();
    c.lectureEchouee_ = true;
    return c;
}

void ParametresService::sauvegarderConfig(const ConfigCave& c) const {
    // Saved after a failed read, the defaults would overwrite the shop's record.
    if (c.lectureEchouee())
        throw ErreurMetier(QStringLiteral("Les paramètres n'ont pas pu être lus : rien n'est enregistré."));
    // Holds every column that groupes names, whatever the user's rights; the loop below picks from
    // it. A column added to groupes needs an entry here under the same spelling, or its value
    // would not be found.
    const SqlParams p{
        {"nom", c.nom},
        {"adresse", c.adresse},
        {"ville", c.ville},
        {"pays", c.pays},
        {"telephone", c.telephone},
        {"mobile1", c.mobile1},
        {"mobile2", c.mobile2},
        {"mobile3", c.mobile3},
        {"email", c.email},
        {"site_web", c.siteWeb},
        {"devise", c.devise},
        {"taux_tva", c.tauxTva},
        {"rccm", c.rccm},
        {"ifu", c.ifu},
        {"num_autorisation", c.numAutorisation},
        {"regime_fiscal", c.regimeFiscal},
        {"format_facture", c.formatFacture},
        {"signataire", c.signataire},
        {"entete_facture", c.enteteFacture},
        {"mentions_legales", c.mentionsLegales},
        {"logo_sur_tickets", c.logoSurTickets},
        {"logo_sur_pdf", c.logoSurPdf},
        {"remise_activee", c.remiseActivee},
        {"remise_defaut_pct", c.remiseDefautPct},
        {"magasin_actif", c.magasinActif},
        {"images_produits_actives", c.imagesProduitsActives},
        {"routage_caisse", c.routageCaisse},
        {"caissier_unique_actif", c.caissierUniqueActif},
        {"vente_lot_activee", c.venteEnLotActivee},
        {"vente_lot_visible_pour", c.venteEnLotVisiblePour},
        {"vente_lot_coche_defaut", c.venteEnLotCocheParDefaut},
        {"vente_lot_produits_sans_casier", c.venteEnLotProduitsSansCasier},
        {"affichage_stock_reserve", c.affichageStockReserve},
        {"autoriser_vente_stock_reserve", c.autoriserVenteStockReserve},
        {"affichage_stock_type", c.affichageStockType},
        {"seuil_stock_minimum_defaut", c.seuilStockMinimumDefaut},
        {"mobile_money_actif", c.mobileMoneyActif},
        {"carte_actif", c.carteActif},
        {"qte_casier_actif", c.qteCasierActif},
        {"avoir_monnaie_validite_valeur", c.avoirMonnaieValiditeValeur},
        {"avoir_monnaie_validite_unite", c.avoirMonnaieValiditeUnite},
        {"avoir_boisson_validite_valeur", c.avoirBoissonValiditeValeur},
        {"avoir_boisson_validite_unite", c.avoirBoissonValiditeUnite},
    };
    // Each page writes only the columns of the rights its user holds; the others keep their stored
    // value, so a page can neither change nor overwrite with stale values what its user may not edit.
    struct Groupe {
        ::Droit droit;
        // Names are separated by exactly one space, and adjacent literals rely on the space that
        // ends each piece. A doubled space would give an empty name and the broken assignment
        // "=:"; a missing one would fuse two columns.
        const char* colonnes;
    };
    // Each column belongs to one group only, so a user holding several rights never gets the same
    // column twice in the SET list.
    static const std::array<Groupe, 4> groupes{{
        {::Droit::boutiqueInformations,
         "nom adresse ville pays telephone mobile1 mobile2 mobile3 email site_web devise taux_tva rccm ifu "
         "num_autorisation regime_fiscal format_facture signataire entete_facture mentions_legales "
         "logo_sur_tickets logo_sur_pdf"},
        {::Droit::parametresVente,
         "remise_activee remise_defaut_pct routage_caisse vente_lot_activee vente_lot_visible_pour "
         "vente_lot_coche_defaut vente_lot_produits_sans_casier affichage_stock_reserve "
         "autoriser_vente_stock_reserve affichage_stock_type mobile_money_actif carte_actif "
         "avoir_monnaie_validite_valeur avoir_monnaie_validite_unite avoir_boisson_validite_valeur "
         "avoir_boisson_validite_unite"},
        {::Droit::parametresStock, "magasin_actif images_produits_actives seuil_stock_minimum_defaut qte_casier_actif"},
        {::Droit::caisses, "caissier_unique_actif"},
    }};
    QStringList affectations;
    SqlParams retenus;
    for (const Groupe& g : groupes) {
        // A group without its right is skipped silently, so a user with some of the rights saves
        // that part and gets no error about the rest.
        if (!droits::possede(session_, g.droit)) continue;
        for (const QString& col : QString::fromLatin1(g.colonnes).split(u' ')) {
            // Both %1 are replaced by the name: "ville" gives "ville=:ville". The names come from
            // the literals above and the values are bound, so no user text enters the statement.
            affectations << QStringLiteral("%1=:%1").arg(col);
            retenus.insert(col, p.value(col));
        }
    }
    // No group was kept. Stopping here also avoids an UPDATE with an empty SET list; the message
    // then depends on whether nobody is signed in or the user lacks the rights.
    if (affectations.isEmpty()) {
        if (!session_ || !session_->userId()) throw DroitRefuseException(QStringLiteral("Aucun utilisateur connecté."));
        throw DroitRefuseException(QStringLiteral("Vous n'avez pas le droit de modifier les paramètres."));
    }
    // The numbers written, held to their columns: taux_tva and remise_defaut_pct DECIMAL(6,2),
    // seuil_stock_minimum_defaut DECIMAL(12,3).
    const struct {
        const char* colonne;
        // The labels contain accents and are therefore read as UTF-8 below, while the column names
        // are plain ASCII and read as Latin-1.
        const char* champ;
        double valeur;
        // Counts all digits, those after the decimal point included: 6 and 2 leave four before it,
        // up to 9999.99, while 12 and 3 leave nine, up to 999999999.999. Both figures must follow
        // the table if a column changes.
        int precision;
        int decimales;
    } nombres[] = {{"taux_tva", "Taux de TVA", c.tauxTva, 6, 2},
                   {"remise_defaut_pct", "Remise par défaut", c.remiseDefautPct, 6, 2},
                   {"seuil_stock_minimum_defaut", "Stock minimum par défaut", c.seuilStockMinimumDefaut, 12, 3}};
    // Only columns about to be written are checked. A user who may edit just the stock settings is
    // not stopped by a VAT rate that this call leaves alone.
    for (const auto& n : nombres)
        if (retenus.contains(QString::fromLatin1(n.colonne)))
            if (const auto refus = bornes::refusNombre(QString::fromUtf8(n.champ), n.valeur, n.precision, n.decimales))
                throw ErreurMetier(*refus);
    // The shop's name and address head every receipt.
    const struct {
        const char* colonne;
        const char* champ;
        // A reference into c, not a copy; it stays valid because the array lives no longer than
        // this call.
        const QString& texte;
    } textes[] = {{"nom", "Nom", c.nom}, {"adresse", "Adresse", c.adresse}, {"ville", "Ville", c.ville}};
    for (const auto& t : textes)
        if (retenus.contains(QString::fromLatin1(t.colonne)))
            if (const auto refus = bornes::refusControle(QString::fromUtf8(t.champ), t.texte))
                throw ErreurMetier(*refus);
    // Runs last, after all the checks, in a single statement: either all the kept columns change
    // or none does. With no row of id 1 the user is told that the record cannot be found.
    ps_detail::executerSurUneLigne(
        db_, QStringLiteral("UPDATE boutiques SET %1 WHERE id = 1").arg(affectations.join(QStringLiteral(", "))),
        retenus, ps_detail::kBoutiqueIntrouvable);
}

// Keeps the picture in the shop's row as base64 text and returns that same text, so the caller can
// show the logo without reading it back.
QString ParametresService::uploadLogo(const QByteArray& octets) const {
    exiger(::Droit::boutiqueInformations, QStringLiteral("de modifier les informations de la boutique"));
    if (octets.isEmpty()) throw ErreurMetier(QStringLiteral("Le fichier du logo est vide."));
    // The limit applies to the raw bytes. The stored text is about a third longer, since base64
    // turns 3 bytes into 4 characters: 3,000 bytes become 4,000 characters.
    if (octets.size() > kTailleMaxLogo) throw ErreurMetier(QStringLiteral("Fichier trop volumineux (max 2 Mo)"));
    const QString base64 = QString::fromLatin1(octets.toBase64());
    // Clearing logo_url along with the write leaves the row with one source for the logo, the data
    // just stored.
    ps_detail::executerSurUneLigne(db_,
                                   QStringLiteral("UPDATE boutiques SET logo_data=:data, logo_url=NULL WHERE id=1"),
                                   {{"data", base64}}, ps_detail::kBoutiqueIntrouvable);
    return base64;
}

void ParametresService::supprimerLogo() const {
    exiger(::Droit::boutiqueInformations, QStringLiteral("de modifier les informations de la boutique"));
    try {
        // The path has to be read before the UPDATE below clears it, as nothing else here
        // remembers which file it named.
        const DbResultat r = db_.query(QStringLiteral("SELECT logo_url FROM boutiques WHERE id=1"));
        // With no row the path stays empty and no file is touched; the UPDATE then reaches nothing
        // and reports the missing record.
        const QString url = r.lignes.isEmpty() ? QString() : r.lignes.first().texte(QStringLiteral("logo_url"));
        // The stored path is shared by every post: only an image file of our own pictures folder may
        // be deleted; any other path only loses its column.
        if (!url.isEmpty() && !url.startsWith(QLatin1String("http"))) fichier_image::supprimerSiImage(url);
        // A shop whose logo is already gone still counts as reached, so removing it twice is no
        // error; only a missing row is.
        if (db_.query(QStringLiteral("UPDATE boutiques SET logo_url=NULL, logo_data=NULL WHERE id=1"))
                .lignesAffectees == 0)
            throw ErreurMetier(ps_detail::kBoutiqueIntrouvable);
    } catch (const std::exception& e) {
        journal::erreur("ParametresService.supprimerLogo", e);
        throw;
    }
}

std::optional<QString> ParametresLecture::getPosteMaitreSauvegarde() const {
    // A failed read, a missing row and an empty name all give no value. The caller learns only
    // that no post is known, and the log holds the failure.
    try {
        const DbResultat r = db_.query(QStringLiteral("SELECT sauvegarde_poste_maitre FROM boutiques WHERE id=1"));
        if (r.lignes.isEmpty()) return std::nullopt;
        return ps_detail::ouRien(r.lignes.first().texte(QStringLiteral("sauvegarde_poste_maitre")));
    } catch (const std::exception& e) {
        journal::erreur("ParametresService.getPosteMaitreSauvegarde", e);
        return std::nullopt;
    }
}

// The name is stored as given. An empty one amounts to naming no post, since
// getPosteMaitreSauvegarde reads empty text back as no value.
void ParametresService::definirPosteMaitreSauvegarde(const QString& nomHote) const {
    exiger(::Droit::sauvegarde, QStringLiteral("de désigner le poste des sauvegardes"));
    ps_detail::executerSurUneLigne(db_, QStringLiteral("UPDATE boutiques SET sauvegarde_poste_maitre=:nom WHERE id=1"),
                                   {{"nom", nomHote}}, ps_detail::kBoutiqueIntrouvable);
}

// ---------------------------------------------------------------- reference lists

QList<Caisse> ParametresLecture::getCaisses(bool activesSeulement) const {
    // Same queries as lireCaisses; the two differ only in that a failed read gives an empty list
    // here and an exception there. A change to one query belongs in the other too.
    return ps_detail::lireListeOuVide<Caisse>(
        db_, activesSeulement ? QStringLiteral("SELECT * FROM caisses WHERE actif = 1 ORDER BY nom")
                              : QStringLiteral("SELECT * FROM caisses  ORDER BY nom"));
}

QList<Caisse> ParametresLecture::lireCaisses(bool activesSeulement) const {
    return ps_detail::lireListe<Caisse>(db_, activesSeulement
                                                 ? QStringLiteral("SELECT * FROM caisses WHERE actif = 1 ORDER BY nom")
                                                 : QStringLiteral("SELECT * FROM caisses  ORDER BY nom"));
}

// Creating and editing are separate rights, so the id decides which one is demanded: 0 asks for
// nouvelleCaisse, any other for modifierCaisse. The same test in enregistrer then picks the INSERT
// or the UPDATE.
void ParametresService::sauvegarderCaisse(const Caisse& c) const {
    if (c.id == 0)
        exiger(::Droit::nouvelleCaisse, QStringLiteral("de créer une caisse"));
    else
        exiger(::Droit::modifierCaisse, QStringLiteral("de modifier une caisse"));
    if (const auto refus = bornes::refusControle(QStringLiteral("Nom"), c.nom)) throw ErreurMetier(*refus);
    ps_detail::enregistrer(db_, c.id, QStringLiteral("INSERT INTO caisses (nom, actif) VALUES (:nom, :actif)"),
                           QStringLiteral("UPDATE caisses SET nom=:nom, actif=:actif WHERE id=:id"),
                           {{"nom", c.nom}, {"actif", c.actif}});
}

// Changes only the active flag, so the name a colleague may have edited meanwhile is kept. An id
// that no longer exists changes nothing and raises no error.
void ParametresService::toggleActifCaisse(qint64 id, bool actif) const {
    exiger(::Droit::modifierCaisse, QStringLiteral("de modifier une caisse"));
    ps_detail::executer(db_, QStringLiteral("UPDATE caisses SET actif=:actif WHERE id=:id"),
                        {{"actif", actif}, {"id", id}});
}

QList<Emballage> ParametresLecture::getEmballages() const {
    return ps_detail::lireListe<Emballage>(db_, QStringLiteral("SELECT * FROM emballages ORDER BY nom"));
}

void ParametresService::sauvegarderEmballage(const Emballage& e) const {
    exiger(::Droit::emballages, QStringLiteral("de modifier les emballages"));
    // emballages.valeur: DECIMAL(12,2)
    if (const auto refus = bornes::refusMontant(QStringLiteral("Valeur"), e.valeur, 12)) throw ErreurMetier(*refus);
    if (const auto refus = bornes::refusControle(QStringLiteral("Nom"), e.nom)) throw ErreurMetier(*refus);
    ps_detail::enregistrer(
        db_, e.id,
        QStringLiteral("INSERT INTO emballages (nom, type, valeur, actif, livrable) "
                       "VALUES (:nom, :type, :valeur, :actif, :livrable)"),
        QStringLiteral("UPDATE emballages SET nom=:nom, type=:type, valeur=:valeur, actif=:actif, "
                       "livrable=:livrable WHERE id=:id"),
        {{"nom", e.nom}, {"type", e.type}, {"valeur", e.valeur}, {"actif", e.actif}, {"livrable", e.livrable}});
}

// Deleting an id that is already gone is not an error, since the count of rows is not looked at. A
// delete the database refuses is logged and thrown.
void ParametresService::supprimerEmballage(qint64 id) const {
    exiger(::Droit::emballages, QStringLiteral("de modifier les emballages"));
    ps_detail::executer(db_, QStringLiteral("DELETE FROM emballages WHERE id=:id"), {{"id", id}});
}

QList<Banque> ParametresLecture::getBanques() const {
    return ps_detail::lireListe<Banque>(db_, QStringLiteral("SELECT * FROM banques ORDER BY nom"));
}

void ParametresService::sauvegarderBanque(const Banque& b) const {
    exiger(::Droit::boutiqueBanques, QStringLiteral("de modifier les banques"));
    ps_detail::enregistrer(db_, b.id, QStringLiteral("INSERT INTO banques (nom, actif) VALUES (:nom, :actif)"),
                           QStringLiteral("UPDATE banques SET nom=:nom, actif=:actif WHERE id=:id"),
                           {{"nom", b.nom}, {"actif", b.actif}});
}

void ParametresService::supprimerBanque(qint64 id) const {
    exiger(::Droit::boutiqueBanques, QStringLiteral("de modifier les banques"));
    // One transaction: a refused bank delete keeps the bank's accounts.
    try {
        db_.transaction([&](SqlExecuteur& c) {
            // The accounts go first because their banque_id points at the bank; the other order
            // would leave them pointing at a deleted row, or be refused by a foreign key.
            c.executer(QStringLiteral("DELETE FROM comptes_bancaires WHERE banque_id=:id"), {{"id", id}});
            c.executer(QStringLiteral("DELETE FROM banques WHERE id=:id"), {{"id", id}});
        });
    } catch (const std::exception& e) {
        journal::erreur("ParametresService.supprimerBanque", e);
        throw;
    }
}

QList<CompteBancaire> ParametresLecture::getComptesBancaires() const {
    return ps_detail::lireListe<CompteBancaire>(
        db_, QStringLiteral("SELECT * FROM comptes_bancaires ORDER BY banque_id, intitule"));
}

// The two statements take different parameters, so this does not go through enregistrer, which
// gives both the same set.
void ParametresService::sauvegarderCompteBancaire(const CompteBancaire& c) const {
    exiger(::Droit::boutiqueBanques, QStringLiteral("de modifier les banques"));
    if (c.id == 0) {
        ps_detail::executer(db_,
                            QStringLiteral("INSERT INTO comptes_bancaires (banque_id, intitule, numero_compte, actif) "
                                           "VALUES (:bid, :int, :num, :actif)"),
                            {{"bid", c.banqueId}, {"int", c.intitule}, {"num", c.numeroCompte}, {"actif", c.actif}});
        return;
    }
    // banque_id is left out: an account stays with the bank it was created under, and a different
    // banqueId in c has no effect here.
    ps_detail::executer(db_,
                        QStringLiteral("UPDATE comptes_bancaires SET intitule=:int, numero_compte=:num, actif=:actif "
                                       "WHERE id=:id"),
                        {{"int", c.intitule}, {"num", c.numeroCompte}, {"actif", c.actif}, {"id", c.id}});
}

void ParametresService::supprimerCompteBancaire(qint64 id) const {
    exiger(::Droit::boutiqueBanques, QStringLiteral("de modifier les banques"));
    ps_detail::executer(db_, QStringLiteral("DELETE FROM comptes_bancaires WHERE id=:id"), {{"id", id}});
}

// One text for both readers below, so the tolerant list and the strict one cannot come to differ
// in rows or order.
const QString kSqlCodesPaiementMobile = QStringLiteral("SELECT * FROM codes_paiement_mobile ORDER BY libelle");

QList<CodePaiementMobile> ParametresLecture::getCodesPaiementMobile() const {
    return ps_detail::lireListeOuVide<CodePaiementMobile>(db_, kSqlCodesPaiementMobile);
}

QList<CodePaiementMobile> ParametresLecture::lireCodesPaiementMobile() const {
    return ps_detail::lireListe<CodePaiementMobile>(db_, kSqlCodesPaiementMobile);
}

void ParametresService::sauvegarderCodePaiementMobile(const CodePaiementMobile& c) const {
    exiger(::Droit::parametresVente, QStringLiteral("de modifier les paramètres de vente"));
    ps_detail::enregistrer(db_, c.id,
                           QStringLiteral("INSERT INTO codes_paiement_mobile (libelle, code, detenteur, actif) "
                                          "VALUES (:lib, :code, :det, :actif)"),
                           QStringLiteral("UPDATE codes_paiement_mobile SET libelle=:lib, code=:code, detenteur=:det, "
                                          "actif=:actif WHERE id=:id"),
                           {{"lib", c.libelle}, {"code", c.code}, {"det", c.detenteur}, {"actif", c.actif}});
}

void ParametresService::supprimerCodePaiementMobile(qint64 id) const {
    exiger(::Droit::parametresVente, QStringLiteral("de modifier les paramètres de vente"));
    ps_detail::executer(db_, QStringLiteral("DELETE FROM codes_paiement_mobile WHERE id=:id"), {{"id", id}});
}

// ---------------------------------------------------------------- accounts

std::optional<QString> ParametresService::gardeCompte(ActionCompte action, bool compteServeur) const {
    // Decides whether the user may perform the action and on which accounts. The result is an SQL
    // condition on the stored role, or no value for a refusal, so it must be joined to the WHERE
    // of each statement that touches an existing account.
    if (!session_ || !session_->userId()) return std::nullopt;
    const ::Droit droit = action == ActionCompte::creer      ? ::Droit::nouvelUtilisateur
                          : action == ActionCompte::modifier ? ::Droit::modifierUtilisateur
                                                             : ::Droit::supprimerUtilisateur;
    // The right over users is tried first because its condition is the wider one: it covers
    // waiters as well as other accounts.
    if (permet(droit)) {
        // An administrator's account is never deleted from the users page, nor changed by anyone but
        // an administrator; the support account is never changed here at all.
        if (action == ActionCompte::supprimer || !session_->estAdmin())
            return QStringLiteral("COALESCE(role, '') NOT IN ('admin', 'super_admin')");
        // Reached by an administrator who creates or modifies. COALESCE matters for an account
        // without a role: NULL <> 'super_admin' is not true in SQL, so without it such a row would
        // never match.
        return QStringLiteral("COALESCE(role, '') <> 'super_admin'");
    }
    // The waiters' right alone is enough for a waiter's account, whatever the action. The
    // condition tests the stored role, so calling another account a waiter does not open it: the
    // statement finds no row.
    if (compteServeur && permet(::Droit::serveurs)) return QStringLiteral("role = 'serveur'");
    return std::nullopt;
}

// Dereferences the session without a test, so a user must be signed in before the call.
// exigerAutorise is the form that throws on a refusal.
bool ParametresService::compteAutorise(const QString& role, const QList<int>& permissions,
                                       const std::optional<CompteStocke>& avant) const {
    return reglecomptes::compteAutorise(*session_, role, permissions, avant);
}

// Waiters are left out because getServeurs lists them, and the support account because it is not
// managed here. A row whose role is NULL does not match NOT IN and is not listed either.
const QString kSqlUtilisateurs =
    QStringLiteral("SELECT * FROM utilisateurs WHERE role NOT IN ('super_admin', 'serveur') ORDER BY nom, prenom");

QList<Utilisateur> ParametresLecture::getUtilisateurs() const {
    return ps_detail::lireListeOuVide<Utilisateur>(db_, kSqlUtilisateurs);
}

QList<Utilisateur> ParametresLecture::lireUtilisateurs() const {
    return ps_detail::lireListe<Utilisateur>(db_, kSqlUtilisateurs);
}

QList<Utilisateur> ParametresLecture::getServeurs() const {
    return ps_detail::lireListe<Utilisateur>(
        db_, QStringLiteral("SELECT * FROM utilisateurs WHERE role = 'serveur' ORDER BY nom, prenom"));
}

// A failed read gives an empty list here, whereas getServeurs throws.
QList<Utilisateur> ParametresLecture::getServeursActifs() const {
    return ps_detail::lireListeOuVide<Utilisateur>(
        db_, QStringLiteral("SELECT * FROM utilisateurs WHERE role = 'serveur' AND actif = 1 ORDER BY nom, prenom"));
}

void ParametresService::sauvegarderUtilisateur(const Utilisateur& u, const std::optional<QString>& motDePasse) const {
    // Taken from the role being saved, not from the stored one. If account 7 is stored as a
    // cashier and a user holding only the waiters' right saves it as a waiter, the check passes
    // here, but garde is "role = 'serveur'" and the locked read finds no row.
    const bool serveur = u.role == RoleUtilisateur::serveur;
    const bool creation = u.id == 0;
    std::optional<QString> garde;
    exigerCompte(garde, creation ? ActionCompte::creer : ActionCompte::modifier, serveur);
    SqlParams p{{"nom", u.nom},         {"prenom", u.prenom},
                {"login", u.login},     {"role", nomRole(u.role)},
                {"caisse", u.caisseId}, {"perms", Utilisateur::permissionsEnJson(u.permissions)},
                {"actif", u.actif}};
    // On an existing account, a missing or empty password means the stored one is kept. The column
    // list and the "mdp" parameter both follow this flag and must stay in step.
    const bool avecMotDePasse = motDePasse && !motDePasse->isEmpty();
    if (creation && !avecMotDePasse) throw ErreurMetier(QStringLiteral("Un nouveau compte demande un mot de passe."));
    if (avecMotDePasse) {
        // Hashed before the transaction opens: bcrypt is slow by design, and inside it the row
        // would stay locked for that time.
        const auto hash = bcrypt::hacher(*motDePasse);
        if (!hash) {
            journal::erreur("ParametresService.sauvegarderUtilisateur", QStringLiteral("hachage du mot de passe"));
            throw ErreurMetier(QStringLiteral("Le mot de passe n'a pas pu être chiffré."));
        }
        p.insert(QStringLiteral("mdp"), *hash);
    }
    if (creation) {
        // A new account has no earlier state, so the whole role and every right given are judged
        // as newly granted.
        exigerAutorise(nomRole(u.role), u.permissions, std::nullopt);
        ps_detail::executer(
            db_,
            QStringLiteral("INSERT INTO utilisateurs (nom, prenom, login, mot_de_passe, role, caisse_id, "
                           "permissions, actif) VALUES (:nom, :prenom, :login, :mdp, :role, :caisse, "
                           ":perms, :actif)"),
            p);
        return;
    }
    p.insert(QStringLiteral("id"), u.id);
    const QString colonnes = avecMotDePasse ? QStringLiteral(
                                                  "nom=:nom, prenom=:prenom, login=:login, mot_de_passe=:mdp, "
                                                  "role=:role, caisse_id=:caisse, permissions=:perms, actif=:actif")
                                            : QStringLiteral(
                                                  "nom=:nom, prenom=:prenom, login=:login, role=:role, "
                                                  "caisse_id=:caisse, permissions=:perms, actif=:actif");
    // The stored role and rights are judged under the row's lock, so the check and the write agree.
    try {
        db_.transaction([&](SqlExecuteur& c) {
            // FOR UPDATE holds the row until the transaction ends, so nobody can raise the
            // account's rights between the checks and the UPDATE. garde is part of the search: a
            // protected account looks the same as a missing one.
            const DbResultat r = c.executer(
                QStringLiteral("SELECT role, permissions, login FROM utilisateurs WHERE id=:id AND %1 FOR UPDATE")
                    .arg(*garde),
                {{"id", u.id}});
            if (r.lignes.isEmpty()) throw ErreurMetier(ps_detail::kCompteIntrouvable);
            const DbLigne& l = r.lignes.first();
            // Built from the locked row and not from u, whose values are only what the page asks
            // for.
            const CompteStocke avant{u.id, l.texte(QStringLiteral("role")),
                                     Utilisateur::_parsePermissions(l.valeur(QStringLiteral("permissions")))};
            // Judges the change from the stored role and rights to the new ones, whereas the
            // access test below looks at the stored rights alone.
            exigerAutorise(nomRole(u.role), u.permissions, avant);
            // Whoever sets an account's password or login may sign in as it: only over rights one holds.
            const bool acces = avecMotDePasse || u.login != l.texte(QStringLiteral("login"));
            // Users may always change their own password and login. For another account holding a
            // right the user lacks, a new first name gets past this test, but a new login or
            // password does not.
            if (acces && u.id != *session_->userId() && !reglecomptes::droitsCouverts(*session_, avant))
                throw DroitRefuseException(
                    QStringLiteral("Vous ne pouvez pas changer le mot de passe ni l'identifiant d'un compte qui a des "
                                   "droits que vous n'avez pas."));
            // garde is repeated so that the write carries the same restriction as the read. No row
            // reached means nothing is saved, and the exception leaves the transaction.
            if (c.executer(QStringLiteral("UPDATE utilisateurs SET %1 WHERE id=:id AND %2").arg(colonnes, *garde), p)
                    .lignesAffectees == 0)
                throw ErreurMetier(ps_detail::kCompteIntrouvable);
        });
    } catch (const std::exception& e) {
        // A refusal is the session's, not a failure to log.
        if (!estRefus(e)) journal::erreur("ParametresService.sauvegarderUtilisateur", e);
        throw;
    }
}

void ParametresService::toggleActifUtilisateur(qint64 id, bool actif) const {
    std::optional<QString> garde;
    // Only the id is known here, so true is passed to let the waiters' right suffice; garde then
    // restricts such a user to rows whose role is 'serveur'.
    exigerCompte(garde, ActionCompte::modifier, true);
    const QString sql = QStringLiteral("UPDATE utilisateurs SET actif=:actif WHERE id=:id AND %1").arg(*garde);
    // Reactivating takes nothing from the account's owner, so one guarded UPDATE is enough.
    // Deactivating goes through the locked check of the stored rights.
    if (actif) {
        ps_detail::executerSurUneLigne(db_, sql, {{"actif", actif}, {"id", id}}, ps_detail::kCompteIntrouvable);
        return;
    }
    ecrireSurCompteCouvert(
        id, garde, sql, {{"actif", actif}, {"id", id}},
        QStringLiteral("Vous ne pouvez pas désactiver un compte qui a des droits que vous n'avez pas."));
}

void ParametresService::supprimerUtilisateur(qint64 id) const {
    std::optional<QString> garde;
    exigerCompte(garde, ActionCompte::supprimer, true);
    // The condition in garde already shuts out administrators. The locked check adds that the
    // account must hold no right the user lacks.
    ecrireSurCompteCouvert(
        id, garde, QStringLiteral("DELETE FROM utilisateurs WHERE id=:id AND %1").arg(*garde), {{"id", id}},
        QStringLiteral("Vous ne pouvez pas supprimer un compte qui a des droits que vous n'avez pas."));
}

// Taking an account away from its owner follows the rule of its password: only over rights one holds.
// The stored role and rights are judged under the row's lock, so the check and the write agree.
void ParametresService::ecrireSurCompteCouvert(qint64 id, const std::optional<QString>& garde, const QString& sql,
                                               const SqlParams& params, const QString& refus) const {
    try {
        // The caller must have passed exigerCompte, since garde and the user's id are dereferenced
        // here. sql has to contain the same garde, and params every name it uses, the id included.
        db_.transaction([&](SqlExecuteur& c) {
            const DbResultat r = c.executer(
                QStringLiteral("SELECT role, permissions FROM utilisateurs WHERE id=:id AND %1 FOR UPDATE").arg(*garde),
                {{"id", id}});
            if (r.lignes.isEmpty()) throw ErreurMetier(ps_detail::kCompteIntrouvable);
            const DbLigne& l = r.lignes.first();
            const CompteStocke compte{id, l.texte(QStringLiteral("role")),
                                      Utilisateur::_parsePermissions(l.valeur(QStringLiteral("permissions")))};
            // An account one owns is exempt, as with the password. The refusal text comes from the
            // caller, because deactivating and deleting word it differently.
            if (id != *session_->userId() && !reglecomptes::droitsCouverts(*session_, compte))
                throw DroitRefuseException(refus);
            if (c.executer(sql, params).lignesAffectees == 0) throw ErreurMetier(ps_detail::kCompteIntrouvable);
        });
    } catch (const std::exception& e) {
        if (!estRefus(e)) journal::erreur("ParametresService.ecrireSurCompteCouvert", e);
        throw;
    }
}

// Turns a waiter's account into another kind of account in place, so the row keeps its id, name
// and login.
void ParametresService::convertirUtilisateur(qint64 id, RoleUtilisateur role, std::optional<qint64> caisseId,
                                             const QList<int>& permissions) const {
    std::optional<QString> garde;
    // Counts as creating an account: the right to add users is needed, and false means the
    // waiters' right alone does not open it.
    exigerCompte(garde, ActionCompte::creer, false);
    // A waiter holds no right of the others: the new role's rights are all gained.
    exigerAutorise(nomRole(role), permissions, std::nullopt);
    // The WHERE clause tests the role again at the moment of writing. If a colleague has converted
    // or deleted the account meanwhile, no row is reached and the user is told so.
    ps_detail::executerSurUneLigne(
        db_,
        QStringLiteral("UPDATE utilisateurs SET role=:role, caisse_id=:caisse, permissions=:perms "
                       "WHERE id=:id AND role='serveur'"),
        {{"role", nomRole(role)},
         // A register for whoever may sell: a cashier, or any account holding the till's right.
         {"caisse", role == RoleUtilisateur::caissier || permissions.contains(codeDroit(Droit::venteEncaisser))
                        ? caisseId
                        : std::nullopt},
         {"perms", Utilisateur::permissionsEnJson(permissions)},
         {"id", id}},
        QStringLiteral("Ce compte n'est plus un compte serveur."));
}

QString ParametresLecture::_isoDate(const QDate& jour) {
    // Pads with zeros to the fixed width of an SQL date: month 3 gives "03" and day 5 gives "05".
    // marquerPresence and getPresenceDuJour both use it, so a day is written and searched in the
    // same form.
    return QStringLiteral("%1-%2-%3")
        .arg(jour.year(), 4, 10, QLatin1Char('0'))
        .arg(jour.month(), 2, 10, QLatin1Char('0'))
        .arg(jour.day(), 2, 10, QLatin1Char('0'));
}

QSet<qint64> ParametresLecture::getPresenceDuJour(const QDate& jour) const {
    // A failed query is logged and thrown, not turned into an empty set, because an empty set
    // would read as a day on which nobody was marked present.
    try {
        const DbResultat r =
            db_.query(QStringLiteral("SELECT serveur_id FROM serveurs_presence WHERE date = :d AND present = 1"),
                      {{"d", _isoDate(jour)}});
        QSet<qint64> ids;
        for (const DbLigne& l : r.lignes) {
            bool ok = false;
            const qint64 id = l.texte(QStringLiteral("serveur_id")).toLongLong(&ok);
            if (!ok) return {};
            ids.insert(id);
        }
        return ids;
    } catch (const std::exception& e) {
        journal::erreur("ParametresService.getPresenceDuJour", e);
        throw;
    }
}

void ParametresService::marquerPresence(qint64 serveurId, const QDate& jour, bool present,
                                        const QString& serveurNom) const {
    // The presence is marked in the signed-in user's name only.
    exiger(::Droit::presenceServeurs, QStringLiteral("de marquer la présence des serveurs"));
    // Read without a test, so the check of the right must stay ahead of it. Taking the marker from
    // the session means no caller can supply another person's id.
    const qint64 marqueParId = *session_->userId();
    const QString marqueParNom = session_->userNomComplet();
    // Marking the same waiter and day again updates the existing row, which relies on a unique key
    // of the table. The later mark replaces the flag, the marker and the time, while
    // serveur_nom_cache keeps the name of the first one. An absence is stored as a row with
    // present = 0, which getPresenceDuJour filters out.
    ps_detail::executer(
        db_,
        QStringLiteral("INSERT INTO serveurs_presence (serveur_id, serveur_nom_cache, date, present, marque_par, "
                       "marque_par_nom_cache, marque_le) VALUES (:sid, :snom, :d, :p, :mp, :mpnom, NOW()) "
                       "ON DUPLICATE KEY UPDATE present = :p, marque_par = :mp, marque_par_nom_cache = :mpnom, "
                       "marque_le = NOW()"),
        {{"sid", serveurId},
         {"snom", ps_detail::ouRien(serveurNom)},
         {"d", _isoDate(jour)},
         {"p", present},
         {"mp", marqueParId},
         {"mpnom", ps_detail::ouRien(marqueParNom)}});
}
