#include "services/donnees/sauvegarde_service.h"

#include "platform/dates_stockage.h"
#include "platform/erreurs.h"
#include "platform/executeur.h"
#include "platform/installation.h"
#include "platform/journal.h"
#include "platform/preferences.h"
#include "platform/racine.h"
#include "services/commun/credentials_service.h"
#include "services/commun/droits_session.h"
#include "services/donnees/outil_mariadb.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QMutexLocker>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

const QString kDejaEnCours = QStringLiteral("Une sauvegarde ou restauration est déjà en cours.");
const QString kCleIntervalle = QStringLiteral("tolvane_intervalle_local");
const QString kAnnulee = QStringLiteral("Sauvegarde annulée.");
const QString kRestaurationAnnulee = QStringLiteral("Restauration annulée.");
constexpr qint64 kQueueLue = 4096;

// With --force the client goes on past a failing statement and may still end with 0: a line of its
// error output that starts with "ERROR" makes the run a failure all the same.
int codeEffectif(const ResultatOutil& r) {
    if (!r.termine) return r.code;
    if (r.code == 0 &&
        QRegularExpression(QStringLiteral("^ERROR"), QRegularExpression::MultilineOption).match(r.erreurs).hasMatch())
        return 1;
    return r.code;
}

bool estAuto(const QFileInfo& f) { return f.fileName().toLower().contains(QStringLiteral("_auto")); }

QList<QFileInfo> fichiersSql(const QString& dossier) {
    QDir d(dossier);
    if (!d.exists()) return {};
    QList<QFileInfo> r;
    for (const QFileInfo& f : d.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot))
        if (f.absoluteFilePath().toLower().endsWith(QStringLiteral(".sql")) && !f.fileName().startsWith(u'.'))
            r.append(f);
    std::stable_sort(r.begin(), r.end(),
                     [](const QFileInfo& a, const QFileInfo& b) { return a.lastModified() > b.lastModified(); });
    return r;
}

// The temporary files of dumps cut short (a power failure, a killed program): only this post's jobs
// write them and one runs at a time, so any left when a new one starts is stale. A complete dump is
// never one of them: it has its final name.
void retirerPartiels(const QString& dossier) {
    QDir d(dossier);
    const QStringList noms = d.entryList({QStringLiteral(".tolvane_*.partiel")}, QDir::Files | QDir::Hidden);
    for (const QString& n : noms) QFile::remove(d.filePath(n));
}

// Replaces `cible` by `source` in one step (same folder).
bool remplacer(const QString& source, const QString& cible) {
    return std::rename(QFile::encodeName(source).constData(), QFile::encodeName(cible).constData()) == 0;
}

void dossierPrive(const QString& chemin) {
    if (!QDir().mkpath(chemin))
        throw ErreurMetier(QStringLiteral("Dossier de sauvegarde impossible à créer : ") + chemin);
    QFile::setPermissions(chemin, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

}  // namespace

ConfigSauvegarde ConfigSauvegarde::installation() {
    ConfigSauvegarde c;
    c.outilDump = racine::mysqlBin() + QStringLiteral("/mysqldump");
    c.outilClient = racine::mysqlBin() + QStringLiteral("/mysql");
    c.dossier = racine::sauvegardes();
    c.fichierJournal = racine::logs() + QStringLiteral("/backup.log");
    c.dossierMigrations = racine::migrations();
    return c;
}

std::optional<QString> MotsDePasseStockes::utilisateur() { return c_.userPwd(); }
std::optional<QString> MotsDePasseStockes::root() { return c_.rootPwd(); }

SauvegardeService::SauvegardeService(const SessionUtilisateur& session, SourceMotsDePasse& credentials,
                                     const Horloge& horloge, ConfigSauvegarde config, QObject* parent)
    : QObject(parent), session_(session), credentials_(credentials), horloge_(horloge), config_(std::move(config)) {}

SauvegardeService::~SauvegardeService() { dispose(); }

bool SauvegardeService::estDisponibleLocalement() const { return QFileInfo::exists(config_.outilDump); }

void SauvegardeService::init() {
    {
        QMutexLocker l(&etat_);
        intervalle_ = preferences::texte(kCleIntervalle, QStringLiteral("horaire"));
    }
    emit change();
    if (minuteur_) minuteur_->stop();
    delete minuteur_;
    minuteur_ = new QTimer(this);
    minuteur_->setInterval(60 * 1000);
    // A tick does not wait for the check of the previous one: the job flags refuse an overlap.
    connect(minuteur_, &QTimer::timeout, this, [this] {
        executeur::lancer("SauvegardeService.verifierEtSauvegarderSiNecessaire",
                          [this] { verifierEtSauvegarderSiNecessaire(); });
    });
    minuteur_->start();
    executeur::lancer("SauvegardeService.verifierEtSauvegarderSiNecessaire",
                      [this] { verifierEtSauvegarderSiNecessaire(); });
}

void SauvegardeService::dispose() {
    if (minuteur_) minuteur_->stop();
}

void SauvegardeService::definirIntervalle(const QString& cle) {
    droits::exiger(session_, Droit::sauvegarde, QStringLiteral("de changer la fréquence des sauvegardes"));
    {
        QMutexLocker l(&etat_);
        intervalle_ = cle;
    }
    preferences::ecrire(kCleIntervalle, cle);
    emit change();
}

QString SauvegardeService::intervalle() const {
    QMutexLocker l(&etat_);
    return intervalle_;
}

bool SauvegardeService::sauvegardeEnCours() const {
    QMutexLocker l(&etat_);
    return sauvegardeEnCours_;
}
bool SauvegardeService::restaurationEnCours() const {
    QMutexLocker l(&etat_);
    return restaurationEnCours_;
}
std::optional<QString> SauvegardeService::derniereErreur() const {
    QMutexLocker l(&etat_);
    return derniereErreur_;
}
std::optional<QDateTime> SauvegardeService::derniereSauvegarde() const {
    QMutexLocker l(&etat_);
    return derniereSauvegarde_;
}

std::optional<qint64> SauvegardeService::dureeIntervalle(const QString& cle) {
    static const QHash<QString, qint64> table{
        {QStringLiteral("5min"), 300},        {QStringLiteral("10min"), 600},
        {QStringLiteral("quart_heure"), 900}, {QStringLiteral("demi_heure"), 1800},
        {QStringLiteral("horaire"), 3600},    {QStringLiteral("3h"), 10800},
        {QStringLiteral("6h"), 21600},        {QStringLiteral("12h"), 43200},
        {QStringLiteral("quotidien"), 86400}, {QStringLiteral("hebdomadaire"), 604800}};
    if (cle == u"desactive") return std::nullopt;
    return table.value(cle, 86400);
}

QString SauvegardeService::cheminAuto() const { return config_.dossier + QStringLiteral("/tolvane_auto.sql"); }
QString SauvegardeService::cheminAutoPrecedent() const {
    return config_.dossier + QStringLiteral("/tolvane_auto_prev.sql");
}

bool SauvegardeService::_reclamer(Job job) {
    QMutexLocker l(&etat_);
    if (sauvegardeEnCours_ || restaurationEnCours_) {
        derniereErreur_ = kDejaEnCours;
        return false;
    }
    (job == Job::sauvegarde ? sauvegardeEnCours_ : restaurationEnCours_) = true;
    annulationDemandee_ = false;
    derniereErreur_.reset();
    return true;
}

void SauvegardeService::_liberer(Job job) {
    QMutexLocker l(&etat_);
    (job == Job::sauvegarde ? sauvegardeEnCours_ : restaurationEnCours_) = false;
}

void SauvegardeService::_definirErreur(const std::optional<QString>& texte) {
    QMutexLocker l(&etat_);
    derniereErreur_ = texte;
}

void SauvegardeService::annuler() {
    QMutexLocker l(&etat_);
    if (!sauvegardeEnCours_ && !restaurationEnCours_) return;
    // The running tool is ended by the job's own wait, which watches this flag.
    annulationDemandee_ = true;
}

void SauvegardeService::_autorite(LancementOutil& l) const {
    if (!config_.fichierCA.isEmpty()) {
        l.fichierCA = config_.fichierCA;
        return;
    }
    l.caPem = installation::caPem();
    if (l.caPem.isEmpty()) l.fichierCA = installation::fichierCA();
}

bool SauvegardeService::dumpEstComplet(const QString& chemin) {
    QFile f(chemin);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const qint64 taille = f.size();
    if (taille <= 0) return false;
    const qint64 n = std::min(kQueueLue, taille);
    if (!f.seek(taille - n)) return false;
    const QByteArray fin = f.read(n);
    if (fin.size() != n) return false;
    return QString::fromUtf8(fin).contains(QStringLiteral("Dump completed on"));
}

void SauvegardeService::_log(const QString& message) const {
    QFile f(config_.fichierJournal);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) return;
    const QString ligne =
        QStringLiteral("[%1] %2\n").arg(horloge_.maintenant().toString(datesstockage::kInstant), message);
    f.write(ligne.toUtf8());
}

std::optional<QString> SauvegardeService::_dump(const QString& cible, const std::function<void()>& avantRemplacement) {
    if (!_reclamer(Job::sauvegarde)) {
        emit change();
        return std::nullopt;
    }
    const std::optional<QString> mdp = credentials_.utilisateur();
    if (!mdp || mdp->isEmpty()) {
        _liberer(Job::sauvegarde);
        _definirErreur(QStringLiteral("Identifiants de connexion introuvables — réinstallez ou contactez le support."));
        emit change();
        return std::nullopt;
    }
    emit change();

    // The tool writes into a temporary file beside the target; the target is replaced only by a
    // complete dump, so a failure never costs the previous file of that name.
    QString partiel;
    std::optional<QString> resultat;
    try {
        dossierPrive(config_.dossier);
        retirerPartiels(config_.dossier);
        {
            QTemporaryFile t(config_.dossier + QStringLiteral("/.") + QFileInfo(cible).fileName() +
                             QStringLiteral(".XXXXXX.partiel"));
            t.setAutoRemove(false);
            if (!t.open())
                throw ErreurMetier(QStringLiteral("Fichier de sauvegarde impossible à créer : ") + t.errorString());
            partiel = t.fileName();  // QTemporaryFile makes it 0600
        }
        LancementOutil l;
        l.programme = config_.outilDump;
        l.motDePasse = *mdp;
        _autorite(l);
        l.arguments = {QStringLiteral("-u"),
                       QStringLiteral("tolvane_user"),
                       QStringLiteral("-h"),
                       config_.hote,
                       QStringLiteral("--port=%1").arg(config_.port),
                       QStringLiteral("--single-transaction"),
                       QStringLiteral("--routines"),
                       QStringLiteral("--triggers"),
                       QStringLiteral("--default-character-set=utf8mb4"),
                       QStringLiteral("--max_allowed_packet=256M"),
                       QStringLiteral("--result-file=") + partiel,
                       config_.base};
        l.annulation = &annulationDemandee_;
        l.demarre = surDemarrage_;
        const ResultatOutil r = executerOutil(l);
        _liberer(Job::sauvegarde);
        if (annulationDemandee_) {
            _definirErreur(kAnnulee);
            _log(QStringLiteral("Sauvegarde annulée par l'utilisateur"));
        } else if (!r.termine || r.code != 0) {
            _definirErreur(QStringLiteral("Échec mysqldump (code %1)").arg(r.code));
            _log(QStringLiteral("ERREUR mysqldump: ") + r.erreurs.trimmed());
        } else if (dumpEstComplet(partiel)) {
            if (avantRemplacement) avantRemplacement();
            if (!remplacer(partiel, cible))
                throw ErreurMetier(QStringLiteral("Impossible de renommer la sauvegarde en ") + cible);
            partiel.clear();
            QMutexLocker m(&etat_);
            derniereSauvegarde_ = horloge_.maintenant();
            derniereErreur_.reset();
            resultat = cible;
        } else {
            _definirErreur(
                QStringLiteral("Sauvegarde interrompue en cours de route (connexion au serveur coupée) — "
                               "fichier incomplet, ignoré."));
            _log(QStringLiteral("ERREUR sauvegarde incomplète (pas de marqueur de fin) : ") + cible);
        }
        if (resultat) _log(QStringLiteral("Sauvegarde réussie: ") + cible);
    } catch (const std::exception& e) {
        _liberer(Job::sauvegarde);
        const QString texte = texteErreur(e);
        _definirErreur(annulationDemandee_ ? kAnnulee : texte);
        _log(QStringLiteral("EXCEPTION dump: ") + texte);
        journal::erreur("SauvegardeService.dump", texte);
        resultat.reset();
    }
    if (!partiel.isEmpty()) QFile::remove(partiel);
    emit change();
    return resultat;
}

bool SauvegardeService::sauvegarderAuto() {
    // The rotation runs once the new dump is complete, just before it takes the automatic name.
    const QString autoCourant = cheminAuto();
    const QString precedent = cheminAutoPrecedent();
    return _dump(autoCourant,
                 [&] {
                     if (!QFileInfo::exists(autoCourant)) return;
                     QFile::remove(precedent);
                     if (!remplacer(autoCourant, precedent)) QFile::copy(autoCourant, precedent);
                 })
        .has_value();
}

std::optional<QString> SauvegardeService::sauvegarderMaintenant() {
    droits::exiger(session_, Droit::sauvegarde, QStringLiteral("de faire une sauvegarde"));
    return sauvegarderPourLePoste();
}

std::optional<QString> SauvegardeService::sauvegarderPourLePoste() {
    const QString cible = config_.dossier + QStringLiteral("/tolvane_") +
                          horloge_.maintenant().toString(datesstockage::kMomentFichier) + QStringLiteral(".sql");
    const std::optional<QString> r = _dump(cible);
    if (r) nettoyerVieilles();
    return r;
}

QList<QFileInfo> SauvegardeService::listeSauvegardes() const { return fichiersSql(config_.dossier); }

void SauvegardeService::nettoyerVieilles() {
    QList<QFileInfo> manuelles;
    for (const QFileInfo& f : fichiersSql(config_.dossier))
        if (!estAuto(f)) manuelles.append(f);
    for (qsizetype i = kManuellesGardees; i < manuelles.size(); ++i) QFile::remove(manuelles[i].absoluteFilePath());
}

void SauvegardeService::supprimer(const QString& chemin) {
    droits::exiger(session_, Droit::sauvegarde, QStringLiteral("de supprimer une sauvegarde"));
    QFile f(chemin);
    if (!f.exists()) return;
    if (!f.remove()) throw ErreurMetier(QStringLiteral("Suppression impossible : ") + f.errorString());
}

void SauvegardeService::supprimerTout() {
    droits::exiger(session_, Droit::sauvegarde, QStringLiteral("de supprimer une sauvegarde"));
    for (const QFileInfo& f : listeSauvegardes()) QFile::remove(f.absoluteFilePath());
}

void SauvegardeService::verifierEtSauvegarderSiNecessaire() {
    if (!estDisponibleLocalement()) return;
    const std::optional<qint64> duree = dureeIntervalle(intervalle());
    if (!duree) return;
    const std::optional<QDateTime> derniere = derniereSauvegarde();
    if (derniere && derniere->secsTo(horloge_.maintenant()) < *duree) return;
    (void)sauvegarderAuto();
}

namespace {

// What the restore account may do, on the shop's database only: load a dump of it (tables, rows, keys,
// procedures, triggers, views), never grant, never touch another database, an account or a file.
const QString kDroitsRestauration = QStringLiteral(
    "SELECT, INSERT, UPDATE, DELETE, CREATE, DROP, INDEX, ALTER, REFERENCES, CREATE TEMPORARY TABLES, LOCK TABLES, "
    "EXECUTE, CREATE VIEW, SHOW VIEW, CREATE ROUTINE, ALTER ROUTINE, EVENT, TRIGGER");
// The account's host: the restore runs on the server post, over its loopback address.
const QString kHoteRestauration = QStringLiteral("127.0.0.1");

QString motDePasseJetable() {
    static const char kSignes[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString m;
    for (int i = 0; i < 32; ++i) m += QLatin1Char(kSignes[QRandomGenerator::system()->bounded(62)]);
    return m;
}

// A dump names the creator of each procedure, trigger and view (DEFINER=`root`@`localhost`), and only an
// account holding SET USER may create an object in another's name: each object of the file is created
// in the restore account's name instead. Only the opening of a line is looked at, where the dump tool
// writes these clauses; one elsewhere is refused by the server.
void definisseurCourant(QByteArray& debut) {
    if (!debut.startsWith("CREATE") && !debut.startsWith("/*!50")) return;
    static const QRegularExpression definisseur(
        QStringLiteral("DEFINER=(?:`(?:[^`]|``)*`|'(?:[^'\\\\]|\\\\.|'')*'|[A-Za-z0-9_.%$-]+)"
                       "@(?:`(?:[^`]|``)*`|'(?:[^'\\\\]|\\\\.|'')*'|[A-Za-z0-9_.%:-]+)"));
    // Latin-1 keeps one character per byte: the match's offsets are the bytes'.
    const QRegularExpressionMatch m = definisseur.match(QString::fromLatin1(debut.left(4096)));
    if (m.hasMatch()) debut.replace(m.capturedStart(), m.capturedLength(), "DEFINER=CURRENT_USER");
}

// The server refused a statement of the file for want of a right the restore account does not hold:
// creating an account, granting, writing or reading the server's files, another database.
bool demandeUnDroitDuServeur(const ResultatOutil& r) {
    static const QRegularExpression refus(
        QStringLiteral("^ERROR (1044|1045|1142|1143|1227|1290|1370|1410) \\(\\w+\\) at line \\d+"),
        QRegularExpression::MultilineOption);
    return refus.match(r.erreurs).hasMatch();
}

}  // namespace

QString SauvegardeService::_compteRestauration() const {
    static const QRegularExpression nom(QStringLiteral("^[A-Za-z0-9_]{1,64}$"));
    if (!nom.match(config_.base).hasMatch())
        throw ErreurMetier(QStringLiteral("Nom de base invalide : ") + config_.base);
    return config_.base + QStringLiteral("_restauration");
}

LancementOutil SauvegardeService::_client(const Compte& compte, const QStringList& arguments) const {
    LancementOutil l;
    l.programme = config_.outilClient;
    l.motDePasse = compte.motDePasse;
    _autorite(l);
    l.arguments = QStringList{QStringLiteral("-u"), compte.utilisateur, QStringLiteral("-h"), config_.hote,
                              QStringLiteral("--port=%1").arg(config_.port)} +
                  arguments;
    l.demarre = surDemarrage_;
    return l;
}

SauvegardeService::Compte SauvegardeService::_ouvrirCompteRestauration(const QString& motDePasseRoot) {
    const Compte compte{_compteRestauration(), motDePasseJetable()};
    const QString qui = QStringLiteral("'%1'@'%2'").arg(compte.utilisateur, kHoteRestauration);
    const QString mdp = QStringLiteral("'%1'").arg(compte.motDePasse);
    // On the tool's standard input: the password stands in no argument.
    LancementOutil l = _client({QStringLiteral("root"), motDePasseRoot}, {});
    l.texteEntree = QStringLiteral(
                        "CREATE USER IF NOT EXISTS %1 IDENTIFIED BY %2 REQUIRE SSL;\n"
                        "ALTER USER %1 IDENTIFIED BY %2 REQUIRE SSL ACCOUNT UNLOCK;\n"
                        "REVOKE ALL PRIVILEGES, GRANT OPTION FROM %1;\n"
                        "GRANT %3 ON `%4`.* TO %1;\n")
                        .arg(qui, mdp, kDroitsRestauration, config_.base)
                        .toUtf8();
    const ResultatOutil r = executerOutil(l);
    if (!r.termine || codeEffectif(r) != 0) {
        _log(QStringLiteral("ERREUR compte de restauration: ") + r.erreurs.trimmed());
        throw ErreurMetier(QStringLiteral("Le compte de restauration n'a pas pu être préparé sur le serveur."));
    }
    return compte;
}

void SauvegardeService::_fermerCompteRestauration(const QString& motDePasseRoot) {
    try {
        LancementOutil l = _client({QStringLiteral("root"), motDePasseRoot}, {});
        l.texteEntree = QStringLiteral("ALTER USER '%1'@'%2' IDENTIFIED BY '%3' ACCOUNT LOCK;\n")
                            .arg(_compteRestauration(), kHoteRestauration, motDePasseJetable())
                            .toUtf8();
        const ResultatOutil r = executerOutil(l);
        if (!r.termine || codeEffectif(r) != 0)
            _log(QStringLiteral("ERREUR verrouillage du compte de restauration: ") + r.erreurs.trimmed());
    } catch (const std::exception& e) {
        journal::erreur("SauvegardeService._fermerCompteRestauration", e);
    }
}

bool SauvegardeService::restaurer(const QString& chemin) {
    droits::exiger(session_, Droit::restauration, QStringLiteral("de restaurer une sauvegarde"));
    if (!_reclamer(Job::restauration)) {
        emit change();
        return false;
    }
    const std::optional<QString> mdp = credentials_.root();
    if (!mdp || mdp->isEmpty()) {
        _liberer(Job::restauration);
        _definirErreur(QStringLiteral(
            "Identifiants root introuvables — la restauration n'est possible que sur le poste Serveur."));
        emit change();
        return false;
    }
    // A dump without its completion marker was cut short: loading it would leave a part of the data.
    if (!dumpEstComplet(chemin)) {
        _liberer(Job::restauration);
        _definirErreur(
            QStringLiteral("Fichier de sauvegarde incomplet (pas de marqueur de fin) — restauration refusée."));
        _log(QStringLiteral("ERREUR restauration refusée, fichier incomplet : ") + chemin);
        emit change();
        return false;
    }
    emit change();

    bool resultat = false;
    try {
        resultat = _restaurerFichier(chemin, *mdp);
    } catch (const std::exception& e) {
        const QString texte = texteErreur(e);
        _definirErreur(annulationDemandee_ ? kRestaurationAnnulee : texte);
        _log(QStringLiteral("EXCEPTION restauration: ") + texte);
        journal::erreur("SauvegardeService.restaurer", texte);
        resultat = false;
    }
    _liberer(Job::restauration);
    emit change();
    return resultat;
}

bool SauvegardeService::_restaurerFichier(const QString& chemin, const QString& motDePasseRoot) {
    // The load drops and recreates the shop's procedures, and dropping a procedure drops the grants
    // on it (the pairing account's admission procedures): they are read first and given back after.
    const QStringList droits = _droitsDesProcedures(motDePasseRoot);
    // Locked again whatever happens, a preparation cut halfway included.
    const auto fermer = qScopeGuard([&] { _fermerCompteRestauration(motDePasseRoot); });
    const Compte compte = _ouvrirCompteRestauration(motDePasseRoot);
    // No reconnection: a client that reconnects after a lost connection runs the statement again and
    // goes on, so a load cut by the server could still end with 0.
    LancementOutil l = _client(compte, {QStringLiteral("--sandbox"), QStringLiteral("--skip-reconnect"),
                                        QStringLiteral("--force"), config_.base});
    l.entree = chemin;
    l.debutDeLigne = definisseurCourant;
    l.annulation = &annulationDemandee_;
    const ResultatOutil r = executerOutil(l);
    if (annulationDemandee_) {
        _definirErreur(kRestaurationAnnulee);
        _log(QStringLiteral("Restauration annulée par l'utilisateur"));
        return false;
    }
    if (r.termine && demandeUnDroitDuServeur(r)) {
        _definirErreur(
            QStringLiteral("Restauration refusée : ce fichier n'est pas une sauvegarde de la boutique (il crée des "
                           "comptes, donne des droits ou touche aux fichiers du serveur)."));
        _log(QStringLiteral("ERREUR restauration refusée, instructions hors de la base de la boutique: ") +
             r.erreurs.trimmed());
        (void)_rendreDroits(motDePasseRoot, droits);
        return false;
    }
    if (!r.termine || codeEffectif(r) != 0) {
        _definirErreur(QStringLiteral("Restauration échouée (code %1)").arg(codeEffectif(r)));
        _log(QStringLiteral("ERREUR restauration: ") + r.erreurs.trimmed());
        return false;
    }
    _log(QStringLiteral("Restauration réussie depuis ") + chemin);
    bool resultat = _rattraperMigrations(compte);
    if (!_rendreDroits(motDePasseRoot, droits) && resultat) {
        _definirErreur(
            QStringLiteral("Restauration réussie, mais les droits des procédures n'ont pas pu être "
                           "rétablis — contactez le support avant d'utiliser l'application."));
        resultat = false;
    }
    return resultat;
}

QStringList SauvegardeService::_droitsDesProcedures(const QString& motDePasseRoot) {
    const QString requete = QStringLiteral(
        "SELECT CONCAT('GRANT ', CONCAT_WS(', ', IF(FIND_IN_SET('Execute', Proc_priv), 'EXECUTE', NULL), "
        "IF(FIND_IN_SET('Alter Routine', Proc_priv), 'ALTER ROUTINE', NULL)), ' ON ', Routine_type, ' `', "
        "REPLACE(Db, '`', '``'), '`.`', REPLACE(Routine_name, '`', '``'), '` TO ', QUOTE(User), '@', QUOTE(Host)) "
        "FROM mysql.procs_priv WHERE Db = DATABASE() AND (FIND_IN_SET('Execute', Proc_priv) OR "
        "FIND_IN_SET('Alter Routine', Proc_priv))");
    const ResultatOutil r =
        executerOutil(_client({QStringLiteral("root"), motDePasseRoot}, {QStringLiteral("-N"), QStringLiteral("--raw"),
                                                                         config_.base, QStringLiteral("-e"), requete}));
    if (!r.termine || codeEffectif(r) != 0)
        throw ErreurMetier(QStringLiteral("Lecture des droits impossible : ") + r.erreurs.trimmed());
    QStringList droits;
    for (const QString& l : r.sortie.split(u'\n', Qt::SkipEmptyParts))
        if (l.startsWith(QStringLiteral("GRANT "))) droits << l.trimmed();
    return droits;
}

bool SauvegardeService::_rendreDroits(const QString& motDePasseRoot, const QStringList& droits) {
    if (droits.isEmpty()) return true;
    try {
        const ResultatOutil r = executerOutil(_client(
            {QStringLiteral("root"), motDePasseRoot},
            {QStringLiteral("--force"), config_.base, QStringLiteral("-e"), droits.join(QStringLiteral(";\n"))}));
        if (r.termine && codeEffectif(r) == 0) return true;
        _log(QStringLiteral("ERREUR droits des procédures après restauration: ") + r.erreurs.trimmed());
    } catch (const std::exception& e) {
        journal::erreur("SauvegardeService._rendreDroits", e);
        _log(QStringLiteral("EXCEPTION droits des procédures après restauration: ") + texteErreur(e));
    }
    return false;
}

bool SauvegardeService::_rattraperMigrations(const Compte& compte) {
    int version = 1;
    try {
        bool ok = false;
        const int v = executerOutil(_client(compte, {QStringLiteral("-N"), config_.base, QStringLiteral("-e"),
                                                     QStringLiteral("SELECT version FROM db_version LIMIT 1")}))
                          .sortie.trimmed()
                          .toInt(&ok);
        if (ok) version = v;
    } catch (const std::exception& e) {
        journal::erreur("SauvegardeService._rattraperMigrations", e);
        version = 1;
    }

    for (int n = version + 1; n <= kVersionSchema; ++n) {
        const QString script = config_.dossierMigrations + QStringLiteral("/migration_v%1.sql").arg(n);
        if (!QFileInfo::exists(script)) continue;
        const QString echec = QStringLiteral(
                                  "Restauration réussie, mais la mise à niveau du schéma a échoué (migration v%1) — "
                                  "contactez le support avant d'utiliser l'application.")
                                  .arg(n);
        _log(QStringLiteral("Rattrapage migration v%1 après restauration...").arg(n));
        try {
            LancementOutil s = _client(compte, {QStringLiteral("--sandbox"), QStringLiteral("--skip-reconnect"),
                                                QStringLiteral("--force"), config_.base});
            s.entree = script;
            const ResultatOutil r = executerOutil(s);
            if (!r.termine || codeEffectif(r) != 0) {
                _log(QStringLiteral("ERREUR rattrapage migration v%1: ").arg(n) + r.erreurs.trimmed());
                _definirErreur(echec);
                return false;
            }
            _log(QStringLiteral("Migration v%1 rattrapée.").arg(n));
        } catch (const std::exception& e) {
            journal::erreur("SauvegardeService._rattraperMigrations", e);
            _log(QStringLiteral("EXCEPTION rattrapage migration v%1: ").arg(n) + texteErreur(e));
            _definirErreur(echec);
            return false;
        }
    }
    return true;
}
