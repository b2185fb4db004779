/*
 * Carries a request for the application password from a new post to a deciding one and back,
 * through a row of demandes_acces. On the new post preparer builds the request, envoyer writes it
 * and verifier reads the answer and decrypts it; suivre repeats verifier on a worker through a
 * SuiviDemande, which passes the results to its listeners. The deciding post lists rows through
 * lire, and accepter or refuser settles one with an UPDATE that applies only while the row is
 * pending. The key text in the row ties both sides together: the password is encrypted for it and
 * the verification code is computed from it.
 */
#include "services/auth/demande_acces_service.h"

#include "platform/db_types.h"
#include "platform/executeur.h"
#include "platform/journal.h"
#include "services/commun/database_service.h"
#include "services/commun/session_utilisateur.h"

#include <QPointer>
#include <QRegularExpression>
#include <QTimer>

namespace demande_acces_detail {

// The validity in minutes as SQL text, so that the lists and the acceptance use the same limit as
// the value verifier passes to demande_acces_lire.
const QString kIntervalle = QString::number(DemandeAccesService::_minutes);

// Lower-case hexadecimal of a big-endian magnitude, without leading zeros.
QString enHex(const QByteArray& magnitude) {
    QString h = QString::fromLatin1(magnitude.toHex());
    // Bytes give two digits each, so 01 00 01 reads "010001" and becomes "10001". The loop stops
    // before the last digit, which keeps a zero value as "0".
    qsizetype i = 0;
    while (i + 1 < h.size() && h.at(i) == u'0') ++i;
    return h.mid(i);
}

// Reads back what enHex wrote. An odd number of digits gets a zero in front ("10001" becomes 01 00
// 01), and leading zero bytes are dropped so that a value has a single byte form, which the
// exponent comparison in _lireClePublique relies on. Empty text gives nullopt.
std::optional<QByteArray> depuisHex(const QString& texte) {
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]+$"));
    if (!hex.match(texte).hasMatch()) return std::nullopt;
    const QString pair = texte.size() % 2 ? QStringLiteral("0") + texte : texte;
    QByteArray b = QByteArray::fromHex(pair.toLatin1());
    while (b.size() > 1 && b.at(0) == '\0') b.remove(0, 1);
    return b;
}

// Position of the highest set bit: for 01 00 01 the first byte counts 1 bit and the two after it 8
// each, so 17. Zero bytes in front add nothing, and an empty or zero magnitude gives 0.
int nombreDeBits(const QByteArray& magnitude) {
    for (qsizetype i = 0; i < magnitude.size(); ++i) {
        const auto octet = quint8(magnitude.at(i));
        if (octet == 0) continue;
        int bits = 8;
        while (!(octet & (1u << (bits - 1)))) --bits;
        return int((magnitude.size() - i - 1) * 8 + bits);
    }
    return 0;
}

std::optional<QDateTime> dateOuRien(const DbLigne& l, const QString& colonne) {
    const QDateTime t = l.dateHeure(colonne);
    if (!t.isValid()) return std::nullopt;
    return t;
}

}  // namespace demande_acces_detail

namespace dad = demande_acces_detail;

crypto::CleRsaPrivee _genererClesRsa() { return crypto::CleRsaPrivee::generer(2048, 65537); }

// Expects the columns selected by lire, including the computed `expiree`, which the server answers
// as 1 or 0.
DemandeAcces DemandeAcces::_depuis(const DbLigne& l) {
    DemandeAcces d;
    d.id = l.entier(QStringLiteral("id"), 0);
    d.nomPoste = l.texte(QStringLiteral("nom_poste"));
    d.plateforme = l.texte(QStringLiteral("plateforme"));
    d.clePublique = l.texte(QStringLiteral("cle_publique"));
    d.ipSource = l.texte(QStringLiteral("ip_source"));
    d.statut = l.texte(QStringLiteral("statut"));
    d.decidePar = l.valeur(QStringLiteral("decide_par"));
    d.decideAt = dad::dateOuRien(l, QStringLiteral("decide_at"));
    d.createdAt = dad::dateOuRien(l, QStringLiteral("created_at"));
    d.expiree = l.texte(QStringLiteral("expiree")) == u"1";
    return d;
}

QString DemandeEnCours::codeVerification() const { return DemandeAccesService::codeVerification(clePublique); }

// ---- follow-up

struct SuiviDemande::Etat {
    // A copy, so a running check does not depend on the service that suivre was called on.
    DemandeAccesService service;
    DemandeEnCours demande;  // touched by one check at a time
};

SuiviDemande::SuiviDemande(std::shared_ptr<Etat> etat, int intervalleMs)
    : etat_(std::move(etat)), intervalleMs_(intervalleMs) {
    // Queued rather than called, so the first check starts from the event loop, after the caller
    // of suivre has had time to connect to the signals.
    QTimer::singleShot(0, this, &SuiviDemande::verifier);
}

SuiviDemande::~SuiviDemande() { annule_ = true; }

// Does not interrupt a check already on the worker: it runs to its end, may still write the
// request row, and recu then drops its result. termine() is not emitted after a cancel.
void SuiviDemande::annuler() { annule_ = true; }

void SuiviDemande::verifier() {
    if (!actif()) return;
    QPointer<SuiviDemande> moi(this);
    // The worker keeps the state alive; a result for a follow-up that is gone is dropped.
    executeur::lancer("SuiviDemande.verifier", [etat = etat_, moi] {
        const ResultatSuivi r = etat->service.verifier(etat->demande);
        // Carried by value with the result, so recu never has to read the request that the worker
        // modifies.
        const bool envoyee = etat->demande.envoyee;
        executeur::surFilUi([moi, r, envoyee] {
            if (moi) moi->recu(r, envoyee);
        });
    });
}

void SuiviDemande::recu(const ResultatSuivi& r, bool envoyee) {
    if (annule_) return;
    envoyee_ = envoyee;
    const bool fin =
        r.etat == EtatDemande::acceptee || r.etat == EtatDemande::refusee || r.etat == EtatDemande::expiree;
    // Set before the signal, so that a listener asking actif() during the last result already gets
    // false.
    if (fin) termine_ = true;
    QPointer<SuiviDemande> moi(this);
    Q_EMIT resultat(r);
    if (!moi) return;  // a listener may drop the follow-up on a result
    // Nothing touches the object after termine(), since a listener may destroy it there too.
    if (fin) {
        Q_EMIT termine();
        return;
    }
    // Tested again because a listener may have cancelled during resultat. This is the only place
    // that arms the next check, so two never overlap, and the interval runs from the answer: a
    // check of 5 s followed by the 3 s wait puts 8 s between two starts.
    if (!annule_) QTimer::singleShot(intervalleMs_, this, &SuiviDemande::verifier);
}

// ---- service

DemandeAccesService::DemandeAccesService() : DemandeAccesService(Dependances{}) {}

// db_ and session_ stay null on this side, so the methods that go through base() throw.
DemandeAccesService::DemandeAccesService(Dependances d) : dep_(std::move(d)) {
    if (!dep_.genererCles) dep_.genererCles = &_genererClesRsa;
}

DemandeAccesService::DemandeAccesService(DatabaseService& db, const SessionUtilisateur* session,
                                         CredentialsService credentials)
    : DemandeAccesService(db, session, std::move(credentials), Dependances{}) {}

DemandeAccesService::DemandeAccesService(DatabaseService& db, const SessionUtilisateur* session,
                                         CredentialsService credentials, Dependances d)
    : DemandeAccesService(std::move(d)) {
    // Borrowed, not owned: the database and the session must outlive the service and its copies.
    db_ = &db;
    session_ = session;
    credentials_ = std::move(credentials);
}

// The hash is taken over the key's text, not its value, so both posts must hold exactly the same
// characters. The first four bytes are read big-endian without the top bit, then reduced to six
// digits: FF FF FF FF gives 2147483647, hence "483 647", and 00 00 00 2A gives 42, hence "000
// 042".
QString DemandeAccesService::codeVerification(const QString& clePublique) {
    const QByteArray d = crypto::sha256(clePublique.toUtf8());
    const quint32 n = ((quint32(quint8(d[0])) << 24) | (quint32(quint8(d[1])) << 16) | (quint32(quint8(d[2])) << 8) |
                       quint32(quint8(d[3]))) &
                      0x7FFFFFFFu;
    const QString chiffres = QStringLiteral("%1").arg(n % 1000000u, 6, 10, QLatin1Char('0'));
    return chiffres.left(3) + u' ' + chiffres.mid(3);
}

// Writes "modulus:exponent" in hexadecimal; the exponent 65537 appears as "10001".
QString DemandeAccesService::_serialiserClePublique(const crypto::CleRsaPrivee& cle) {
    return dad::enHex(cle.module()) + u':' + dad::enHex(cle.exposantPublic());
}

std::optional<crypto::ClePubliqueRsa> DemandeAccesService::_lireClePublique(const QString& texte) {
    const QStringList parties = texte.trimmed().split(u':');
    if (parties.size() != 2) return std::nullopt;
    const auto module = dad::depuisHex(parties[0]);
    const auto exposant = dad::depuisHex(parties[1]);
    // The size counts from the highest set bit, not from the length of the text: 256 bytes
    // starting with 7F make 255 × 8 + 7 = 2047 bits and are refused.
    if (!module || !exposant || dad::nombreDeBits(*module) < kBitsMin) return std::nullopt;
    // Only the standard exponent: small or odd ones make weak keys, and no post of ours makes them.
    if (*exposant != QByteArray::fromHex("010001")) return std::nullopt;
    return crypto::ClePubliqueRsa::depuis(*module, *exposant);
}

// The key comes from a row written by another post, so it is checked here before anything is
// encrypted for it. Base64 lets the result travel as text; dechiffrer undoes the same steps in
// reverse.
QString DemandeAccesService::chiffrerPour(const QString& clePublique, const QString& texte) {
    const auto cle = _lireClePublique(clePublique);
    if (!cle) throw ErreurMetier(QStringLiteral("Clé de la demande invalide — demande à refuser."));
    return QString::fromLatin1(cle->chiffrerOaep(texte.toUtf8()).toBase64());
}

QString DemandeAccesService::dechiffrer(const DemandeEnCours& demande, const QString& chiffre) {
    return QString::fromUtf8(demande.clePrivee.dechiffrerOaep(QByteArray::fromBase64(chiffre.toLatin1())));
}

std::unique_ptr<MysqlConnexion> DemandeAccesService::_connecterJumelage(const QString& hote) const {
    return dep_.acces.ouvrir(hote, kDelaiMs);
}

QStringList DemandeAccesService::rechercherServeurs(DatabaseService& db) {
    QStringList gardees;
    for (const QString& adresse : db.adressesAvecPortOuvert()) {
        try {
            // The connection is closed at once; opening it is the whole test. Addresses are tried
            // one after another, so this can last long when several do not answer.
            _connecterJumelage(adresse);
            gardees << adresse;
        } catch (const std::exception& e) {
            journal::erreur("DemandeAccesService.rechercherServeurs", e);
            // Not a server of ours, or it refuses the pairing account.
        }
    }
    return gardees;
}

DemandeEnCours DemandeAccesService::preparer(const QString& hote, const QString& nom) {
    DemandeEnCours d;
    d.clePrivee = dep_.genererCles();
    static const QString hex = QStringLiteral("0123456789abcdef");
    // 32 hexadecimal digits, 128 random bits: this is what lets envoyer take an id already present
    // on the server for this post's own.
    for (int i = 0; i < 32; ++i) d.posteId += hex.at(qsizetype(crypto::entierAleatoire(16)));
    d.hote = hote.trimmed();
    d.nom = nom.trimmed();
    d.clePublique = _serialiserClePublique(d.clePrivee);
    return d;
}

// May be repeated with the same request: if the row was written but the answer lost, the next call
// meets MySQL's duplicate-key error (1062) and counts as sent. After another error envoyee stays
// false, and verifier sends again at its next turn.
void DemandeAccesService::envoyer(DemandeEnCours& demande) {
    std::unique_ptr<MysqlConnexion> c = _connecterJumelage(demande.hote);
    try {
        c->executer(QStringLiteral("CALL demande_acces_creer(:id, :nom, :plateforme, :cle)"),
                    {{QStringLiteral("id"), demande.posteId},
                     {QStringLiteral("nom"), demande.nom},
                     {QStringLiteral("plateforme"), kPlateforme},
                     {QStringLiteral("cle"), demande.clePublique}},
                    kDelaiMs);
    } catch (const DbErreur& e) {
        // Written by an earlier attempt whose answer was lost.
        if (e.code() != 1062) throw;
    }
    demande.envoyee = true;
}

ResultatSuivi DemandeAccesService::verifier(DemandeEnCours& demande) {
    ResultatSuivi r;
    try {
        if (!demande.envoyee) envoyer(demande);
        std::unique_ptr<MysqlConnexion> c = _connecterJumelage(demande.hote);
        const DbResultat res =
            c->executer(QStringLiteral("CALL demande_acces_lire(:id, :minutes)"),
                        {{QStringLiteral("id"), demande.posteId}, {QStringLiteral("minutes"), _minutes}}, kDelaiMs);
        // A row that is gone, as after nettoyer, ends the follow-up like an expired one.
        if (res.lignes.isEmpty()) {
            r.etat = EtatDemande::expiree;
            return r;
        }
        const DbLigne& l = res.lignes.first();
        const QString statut = l.texte(QStringLiteral("statut"));
        // Tested before `expiree`: an acceptance given in the 29th minute still counts when it is
        // read in the 31st.
        if (statut == u"acceptee") {
            const QString chiffre = l.texte(QStringLiteral("mdp_chiffre"));
            // Still enAttente here, so the follow-up asks again.
            if (chiffre.isEmpty()) return r;
            r.motDePasse = dechiffrer(demande, chiffre);
            // Taken from the very connection that delivered the password, since that is the server
            // to pin.
            r.empreinteServeur = c->empreinteServeur();
            r.etat = EtatDemande::acceptee;
        } else if (statut == u"refusee") {
            r.etat = EtatDemande::refusee;
        } else {
            r.etat = l.texte(QStringLiteral("expiree")) == u"1" ? EtatDemande::expiree : EtatDemande::enAttente;
        }
        return r;
    } catch (const std::exception& e) {
        const QString texte = texteErreur(e);
        journal::erreur("DemandeAccesService.verifier", texte);
        // A fresh result rather than `r`, which may already hold a password if the failure came
        // late. The follow-up treats injoignable as inconclusive and tries again.
        ResultatSuivi echec;
        echec.etat = EtatDemande::injoignable;
        echec.message = texte;
        return echec;
    }
}

// Works on a copy of the request: the caller's own envoyee does not change,
// SuiviDemande::envoyee() tells it. The constructor is private, which rules out make_unique.
std::unique_ptr<SuiviDemande> DemandeAccesService::suivre(const DemandeEnCours& demande) {
    auto etat = std::make_shared<SuiviDemande::Etat>(SuiviDemande::Etat{*this, demande});
    return std::unique_ptr<SuiviDemande>(new SuiviDemande(std::move(etat), dep_.intervalleSuiviMs));
}

DatabaseService& DemandeAccesService::base() {
    if (!db_) throw ErreurMetier(QStringLiteral("DemandeAccesService créé sans DatabaseService"));
    return *db_;
}

void DemandeAccesService::verifierDroit() const {
    if (!droits::possede(session_, Droit::jumelage))
        throw DroitRefuseException(QStringLiteral("Vous n'êtes pas autorisé à jumeler des postes"));
}

// `suite` is pasted into the statement as SQL, so callers build it from constants and numbers,
// never from typed text. Expiry is computed by the server in the same read, whatever this post's
// clock says.
QList<DemandeAcces> DemandeAccesService::lire(const QString& suite) {
    const DbResultat r = base().query(
        QStringLiteral(
            "SELECT id, poste_id, nom_poste, plateforme, cle_publique, ip_source, statut, decide_par, decide_at, "
            "created_at, (created_at < NOW() - INTERVAL ") +
        dad::kIntervalle + QStringLiteral(" MINUTE) AS expiree FROM demandes_acces") + suite);
    QList<DemandeAcces> liste;
    liste.reserve(r.lignes.size());
    for (const DbLigne& l : r.lignes) liste << DemandeAcces::_depuis(l);
    return liste;
}

QList<DemandeAcces> DemandeAccesService::demandesEnAttente(int limite) {
    return lire(QStringLiteral(" WHERE statut = 'en_attente' AND created_at >= NOW() - INTERVAL ") + dad::kIntervalle +
                QStringLiteral(" MINUTE ORDER BY created_at DESC, id DESC LIMIT ") +
                QString::number(std::max(0, limite)));
}

// The complement of demandesEnAttente: a request left unanswered for 31 minutes moves here with
// its status still 'en_attente' and `expiree` true.
QList<DemandeAcces> DemandeAccesService::historique() {
    return lire(QStringLiteral(" WHERE statut <> 'en_attente' OR created_at < NOW() - INTERVAL ") + dad::kIntervalle +
                QStringLiteral(" MINUTE ORDER BY created_at DESC, id DESC LIMIT 50"));
}

void DemandeAccesService::nettoyer() {
    DatabaseService& db = base();
    verifierDroit();
    // Decided rows stay for the history; an unanswered one remains visible there from its 30th
    // minute until it is a day old.
    db.query(QStringLiteral(
        "DELETE FROM demandes_acces WHERE statut = 'en_attente' AND created_at < NOW() - INTERVAL 1 DAY"));
}

QString DemandeAccesService::nomDecideur(const SessionUtilisateur* session) {
    const QString nom = session ? session->userNomComplet().trimmed() : QString();
    if (!nom.isEmpty()) return nom;
    const auto id = session ? session->userId() : std::nullopt;
    return QStringLiteral("Utilisateur N° ") + (id ? QString::number(*id) : QStringLiteral("?"));
}

void DemandeAccesService::accepter(const DemandeAcces& demande) {
    DatabaseService& db = base();
    verifierDroit();
    const QString decideur = nomDecideur(session_);
    const std::optional<QString> mdp = credentials_.userPwd();
    if (!mdp || mdp->isEmpty()) throw ErreurMetier(QStringLiteral("Mot de passe local introuvable sur ce poste."));
    // Encrypted for the key in the row the user was shown, not one read again, so it is the key
    // whose code was compared.
    const QString chiffre = chiffrerPour(demande.clePublique, *mdp);
    // `demande` may be out of date, so the WHERE checks status and age again on the server. When
    // two posts decide at once, one UPDATE changes the row and the other affects none, which
    // becomes the error below.
    const DbResultat r = db.query(
        QStringLiteral(
            "UPDATE demandes_acces SET statut = 'acceptee', mdp_chiffre = :mdp, decide_par = :par, decide_at = NOW() "
            "WHERE id = :id AND statut = 'en_attente' AND created_at >= NOW() - INTERVAL ") +
            dad::kIntervalle + QStringLiteral(" MINUTE"),
        {{QStringLiteral("mdp"), chiffre}, {QStringLiteral("par"), decideur}, {QStringLiteral("id"), demande.id}});
    if (r.lignesAffectees == 0) throw ErreurMetier(QStringLiteral("Cette demande a expiré ou a déjà été traitée."));
    journal::ecrire("DemandeAcces", QStringLiteral("Demande %1 acceptée").arg(demande.id));
}

// Unlike accepter it sets no age limit: an expired request still pending can be refused. The
// status condition keeps it from overturning a decision already made.
void DemandeAccesService::refuser(const DemandeAcces& demande) {
    DatabaseService& db = base();
    verifierDroit();
    const QString decideur = nomDecideur(session_);
    const DbResultat r =
        db.query(QStringLiteral("UPDATE demandes_acces SET statut = 'refusee', decide_par = :par, decide_at = NOW() "
                                "WHERE id = :id AND statut = 'en_attente'"),
                 {{QStringLiteral("par"), decideur}, {QStringLiteral("id"), demande.id}});
    if (r.lignesAffectees == 0) throw ErreurMetier(QStringLiteral("Cette demande a déjà été traitée."));
    journal::ecrire("DemandeAcces", QStringLiteral("Demande %1 refusée").arg(demande.id));
}
