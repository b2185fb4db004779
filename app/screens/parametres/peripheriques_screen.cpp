#include "screens/parametres/peripheriques_screen.h"

#include "core/theme/app_theme.h"
#include "core/widgets/apparence.h"
#include "core/widgets/barre_message.h"
#include "core/widgets/indicateur.h"
#include "core/widgets/interrupteur.h"
#include "core/widgets/tache.h"
#include "platform/plugins.h"
#include "screens/parametres/controles_peripheriques.h"
#include "screens/shared/widgets/mise_en_page.h"
#include "screens/shared/widgets/rangee_fluide.h"
#include "services/impression/imprimante_ticket.h"
#include "services/impression/peripheriques_vente.h"
#include "services/impression/ticket_printer_service.h"
#include "tolvane/url_launcher.h"

#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTime>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <functional>
#include <utility>

namespace pu = parametres_ui;
namespace pui = peripheriques_ui;

namespace ecran_peripheriques_detail {

constexpr auto kWifi = icones::Glyphe(0xe63e);
constexpr auto kBluetooth = icones::Glyphe(0xe1a7);
constexpr auto kUsb = icones::Glyphe(0xe1e0);
constexpr auto kCroix = icones::Glyphe(0xe5c9);
constexpr auto kTiroir = icones::Glyphe(0xf17e);
constexpr auto kAfficheur = icones::Glyphe(0xe333);
constexpr auto kScanner = icones::Glyphe(0xf206);
constexpr auto kBalance = icones::Glyphe(0xeb5f);
constexpr auto kCarte = icones::Glyphe(0xe870);
constexpr auto kRecu = icones::Glyphe(0xef6e);
constexpr auto kTexte = icones::Glyphe(0xe262);
constexpr auto kMiseEnPage = icones::Glyphe(0xef42);
constexpr auto kOrdinateur = icones::Glyphe(0xe30a);
constexpr auto kEtiquette = icones::Glyphe(0xe892);
constexpr auto kIntegration = icones::Glyphe(0xe8c1);
constexpr auto kRecherche = icones::Glyphe(0xe8b6);

const QString kAucuneImprimante = QStringLiteral(
    "Aucune imprimante détectée. Vérifiez que l'imprimante est installée sur ce poste (imprimantes système).");

QLabel* boiteInfo(const QString& texte, QWidget* parent, const QString& nom = QStringLiteral("info")) {
    auto* l = new QLabel(texte, parent);
    l->setObjectName(nom);
    l->setWordWrap(true);
    l->setProperty("allureReglage", QStringLiteral("info"));
    return l;
}

QWidget* aDroite(QWidget* w, QWidget* parent) {
    auto* r = new QWidget(parent);
    auto* h = new QHBoxLayout(r);
    h->setContentsMargins(0, 0, 0, 0);
    h->addStretch(1);
    w->setParent(r);
    h->addWidget(w);
    return r;
}

QWidget* coteACote(QList<QWidget*> ws, QWidget* parent, QList<int> etirements = {}) {
    auto* r = new QWidget(parent);
    auto* h = new QHBoxLayout(r);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(12);
    for (int i = 0; i < ws.size(); ++i) {
        ws[i]->setParent(r);
        h->addWidget(ws[i], i < etirements.size() ? etirements[i] : 1);
    }
    return r;
}

// A switch row with its state mark: a green check when on, a red cross when off.
QWidget* ligneEtat(const QString& titre, const QString& sous, bool valeur, std::function<void(bool)> bascule,
                   QWidget* parent, const QString& nom) {
    auto* r = new QWidget(parent);
    auto* h = new QHBoxLayout(r);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(12);
    auto* marque = new QLabel(r);
    marque->setObjectName(QStringLiteral("marque"));
    marque->setProperty("actif", valeur);
    icones::poser(marque, valeur ? icones::coche : kCroix, valeur ? RoleCouleur::succes : RoleCouleur::erreur, 24);
    h->addWidget(marque, 0, Qt::AlignTop);
    auto* ligne = new LigneInterrupteur(titre, sous, r);
    ligne->interrupteur()->setObjectName(nom);
    ligne->interrupteur()->setChecked(valeur);
    QObject::connect(ligne->interrupteur(), &QAbstractButton::clicked, r, [bascule](bool v) { bascule(v); });
    h->addWidget(ligne, 1);
    return r;
}

QWidget* ligneSwitch(const QString& titre, const QString& sous, bool valeur, std::function<void(bool)> bascule,
                     QWidget* parent, const QString& nom) {
    auto* ligne = new LigneInterrupteur(titre, sous, parent);
    ligne->interrupteur()->setObjectName(nom);
    ligne->interrupteur()->setChecked(valeur);
    QObject::connect(ligne->interrupteur(), &QAbstractButton::clicked, ligne, [bascule](bool v) { bascule(v); });
    return ligne;
}

// A group of radio buttons over one settings value; a value the group does not offer selects none.
template <class V>
QWidget* radios(const QString& legende, const QList<std::pair<QString, V>>& options, const V& courant,
                std::function<void(V)> choisir, QWidget* parent, const QString& nom, bool colonne = false) {
    auto* g = new QWidget(parent);
    g->setObjectName(nom);
    auto* v = new QVBoxLayout(g);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(4);
    if (!legende.isEmpty()) v->addWidget(pu::libelleGras(legende, g, 13));
    auto* zone = new QWidget(g);
    QLayout* l = colonne ? static_cast<QLayout*>(new QVBoxLayout(zone)) : new RangeeFluide(zone);
    l->setContentsMargins(0, 0, 0, 0);
    for (const auto& [texte, valeur] : options)
        l->addWidget(new pui::RadioBtn(
            texte, valeur == courant, [choisir, valeur = valeur] { choisir(valeur); }, zone));
    v->addWidget(zone);
    return g;
}

// A row of a list: the name (and a second line), bold with a check mark when chosen.
QWidget* ligneListe(const QString& titre, const QString& sous, bool choisi, std::function<void()> tap,
                    QWidget* parent) {
    auto* r = new ZoneCliquable(parent);
    r->setObjectName(QStringLiteral("ligneListe"));
    r->setProperty("choisi", choisi);
    r->setAccessibleName(titre);
    r->setCursor(Qt::PointingHandCursor);
    r->basculer = std::move(tap);
    auto* h = new QHBoxLayout(r);
    h->setContentsMargins(10, 6, 10, 6);
    auto* v = new QVBoxLayout;
    v->setSpacing(1);
    auto* t = new QLabel(titre, r);
    apparence::texte(t, 14, choisi ? 700 : 400);
    v->addWidget(t);
    if (!sous.isEmpty()) v->addWidget(pu::note(sous, r, 12));
    h->addLayout(v, 1);
    if (choisi) {
        auto* c = new QLabel(r);
        icones::poser(
            c, icones::cocheSimple, [] { return pui::accent(); }, 20);
        h->addWidget(c);
    }
    return r;
}

// Reads the trimmed text as a decimal integer.
std::optional<qint64> entierDecimal(const QString& texte) {
    bool ok = false;
    const qint64 n = texte.trimmed().toLongLong(&ok, 10);
    if (!ok) return std::nullopt;
    return n;
}

}  // namespace ecran_peripheriques_detail

namespace epd = ecran_peripheriques_detail;

// ---------------------------------------------------------------- tab

const QList<ImpressionTicketTab::Page>& ImpressionTicketTab::pages() {
    static const QList<Page> p{{"imprimante", "Imprimante", Droit::imprimante},
                               {"tiroir", "Tiroir de caisse", Droit::tiroirCaisse},
                               {"afficheur", "Afficheur de prix", Droit::afficheurPrix},
                               {"codebarre", "Lecteur code-barres", Droit::lecteurCodeBarres},
                               {"balance", "Balance", Droit::balance},
                               {"tpe", "TPE", Droit::terminalPaiement}};
    return p;
}

ImpressionTicketTab::ImpressionTicketTab(const SessionUtilisateur* session, ImprimanteTicket& imprimante,
                                         const QString& nom, const QString& telephone, const QString& adresse,
                                         const QString& devise, const Horloge& horloge, QWidget* parent)
    : QWidget(parent),
      session_(session),
      imprimante_(imprimante),
      horloge_(horloge),
      nomBoutique(nom),
      telephoneBoutique(telephone),
      adresseBoutique(adresse),
      deviseBoutique(devise) {
    setObjectName(QStringLiteral("ImpressionTicketTab"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    pile_ = new QStackedWidget(this);
    v->addWidget(pile_);
    auto* attente = new QWidget(pile_);
    auto* ha = new QHBoxLayout(attente);
    ha->addStretch(1);
    ha->addWidget(new Indicateur(32, {}, attente));
    ha->addStretch(1);
    pile_->addWidget(attente);

    // The 15 text fields, with their labels and hints.
    struct Def {
        const char* nom;
        QString libelle;
        QString indice;
        bool chiffres = false;
    };
    const QList<Def> defs{
        {"_ipCtrl", QStringLiteral("Adresse IP"), QStringLiteral("192.168.1.100")},
        {"_portCtrl", QStringLiteral("Port"), QStringLiteral("9100"), true},
        {"_piedCtrl", QStringLiteral("Texte affiché en bas du ticket"), QStringLiteral("Merci de votre visite")},
        {"_cmdTailleL1Ctrl", QStringLiteral("Code taille ligne 1 (hex)"), QStringLiteral("ex : 1D 21 11")},
        {"_cmdTailleResetCtrl", QStringLiteral("Code retour taille normale (hex)"), QStringLiteral("ex : 1D 21 00")},
        {"_balancePatternCtrl", QStringLiteral("Expression régulière"), QStringLiteral("ex : ([+-]?\\d+\\.\\d+)")},
        {"_tpeNomCtrl", QStringLiteral("Nom de l'appareil (facultatif)"), QStringLiteral("ex : TPE Ingenico agence")},
        {"_tpeGabaritCtrl", QStringLiteral("Gabarit de commande"), QStringLiteral("MONTANT={montant}\\r\\n")},
        {"_tpeMotApprouveCtrl", QStringLiteral("Mot-clé \"Approuvé\""), QStringLiteral("OK")},
        {"_tpeMotRefuseCtrl", QStringLiteral("Mot-clé \"Refusé\""), QStringLiteral("KO")},
        {"_tpeIpCtrl", QStringLiteral("Adresse IP"), QStringLiteral("192.168.1.50")},
        {"_tpeIpPortCtrl", QStringLiteral("Port"), QStringLiteral("5100"), true},
        {"_tpeTimeoutCtrl", QStringLiteral("Délai d'attente (secondes)"), QStringLiteral("15"), true},
        {"_tpeSdkLienCtrl", QStringLiteral("Lien de téléchargement du SDK (facultatif)"),
         QStringLiteral("https://portail.exemple.com/sdk (portail de votre fournisseur TPE)")},
        {"_testCodeBarreCtrl", QStringLiteral("Scannez un code ici pour vérifier"), QString()},
    };
    for (const Def& d : defs) {
        auto* c = new ChampTexte(d.libelle, this);
        c->setObjectName(QLatin1String(d.nom));
        c->edit()->setObjectName(QLatin1String(d.nom));
        c->edit()->setPlaceholderText(d.indice);
        if (d.chiffres)
            c->edit()->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), c));
        c->hide();
        champs_.insert(QLatin1String(d.nom), c);
    }
    champ(QStringLiteral("_ipCtrl"))->setInputMethodHints(Qt::ImhPreferNumbers);
    QLineEdit* pied = champ(QStringLiteral("_piedCtrl"));
    pied->setMaxLength(60);
    auto* compteur = new QLabel(QStringLiteral("0/60"), champs_.value(QStringLiteral("_piedCtrl")));
    compteur->setObjectName(QStringLiteral("compteur"));
    compteur->setProperty("role", "secondaire");
    compteur->setAlignment(Qt::AlignRight);
    champs_.value(QStringLiteral("_piedCtrl"))->layout()->addWidget(compteur);
    connect(pied, &QLineEdit::textChanged, compteur,
            [compteur](const QString& t) { compteur->setText(QStringLiteral("%1/60").arg(t.size())); });
    QLineEdit* test = champ(QStringLiteral("_testCodeBarreCtrl"));
    connect(test, &QLineEdit::returnPressed, this, [this, test] {
        const QString code = test->text().trimmed();
        test->clear();
        if (code.isEmpty()) return;
        _resultatTestCodeBarre = QStringLiteral("Code détecté : \"%1\" (%2)")
                                     .arg(code, horloge_.maintenant().toString(QStringLiteral("HH:mm:ss")));
        redessiner();
    });

    _visibleKeys = _calculerClesVisibles();
    _init();
}

ImpressionTicketTab::~ImpressionTicketTab() = default;

QLineEdit* ImpressionTicketTab::champ(const QString& nom) const {
    ChampTexte* c = champs_.value(nom);
    return c ? c->edit() : nullptr;
}

QStringList ImpressionTicketTab::_calculerClesVisibles() const {
    QStringList cles;
    for (const Page& p : pages())
        if (pu::aSousDroit(session_, p.droit)) cles << QLatin1String(p.cle);
    return cles;
}

void ImpressionTicketTab::_init() {
    struct Lecture {
        TicketPrinterConfig config;
        QStringList imprimantes;
        QStringList ports;
    };
    tache::lancer(
        this,
        [] {
            Lecture l{TicketPrinterConfig::charger(), {}, {}};
            l.imprimantes = TicketPrinterService::listerImprimantesUsb();
            l.ports = TicketPrinterService::listerPortsCom();
            return l;
        },
        [this](tache::Issue<Lecture> r) {
            _chargement = false;
            if (!r.ok()) {
                // Settings that cannot be read are never saved over: the notice alone.
                auto* p = pu::pageLectureEchouee(QStringLiteral("Les réglages des périphériques n'ont pas pu être "
                                                                "lus : rien ne peut être enregistré. ") +
                                                 r.erreur);
                pile_->addWidget(p);
                pile_->setCurrentWidget(p);
                Q_EMIT redessine();
                return;
            }
            const TicketPrinterConfig& c = r->config;
            auto remplir = [this](const char* nom, const QString& t) { champ(QLatin1String(nom))->setText(t); };
            remplir("_ipCtrl", c.wifiIp);
            remplir("_portCtrl", QString::number(c.wifiPort));
            remplir("_piedCtrl", c.piedTicket);
            remplir("_cmdTailleL1Ctrl", c.afficheurCmdTailleL1);
            remplir("_cmdTailleResetCtrl", c.afficheurCmdTailleReset);
            remplir("_balancePatternCtrl", c.balancePattern);
            remplir("_tpeNomCtrl", c.tpeNom);
            remplir("_tpeGabaritCtrl", c.tpeGabaritCommande);
            remplir("_tpeMotApprouveCtrl", c.tpeMotApprouve);
            remplir("_tpeMotRefuseCtrl", c.tpeMotRefuse);
            remplir("_tpeIpCtrl", c.tpeIp);
            remplir("_tpeIpPortCtrl", QString::number(c.tpeIpPort));
            remplir("_tpeTimeoutCtrl", QString::number(c.tpeTimeoutSecondes));
            remplir("_tpeSdkLienCtrl", c.tpeSdkLien);
            _imprimantes = r->imprimantes;
            _portsCom = r->ports;
            _config = c;
            construire();
        });
}

void ImpressionTicketTab::construire() {
    if (_visibleKeys.isEmpty()) {
        auto* l = new QLabel(QStringLiteral("Accès restreint"), pile_);
        l->setObjectName(QStringLiteral("accesRestreint"));
        l->setAlignment(Qt::AlignCenter);
        l->setProperty("role", "secondaire");
        apparence::texte(l, 16);
        pile_->addWidget(l);
        pile_->setCurrentWidget(l);
        Q_EMIT redessine();
        return;
    }
    auto* c = new QWidget(pile_);
    contenu_ = c;
    auto* v = new QVBoxLayout(c);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    _sousOnglets = new BarreOnglets(c);
    _sousOnglets->setObjectName(QStringLiteral("sousOnglets"));
    const QHash<QString, icones::Glyphe> glyphes{
        {QStringLiteral("imprimante"), icones::imprimante}, {QStringLiteral("tiroir"), epd::kTiroir},
        {QStringLiteral("afficheur"), epd::kAfficheur},     {QStringLiteral("codebarre"), epd::kScanner},
        {QStringLiteral("balance"), epd::kBalance},         {QStringLiteral("tpe"), epd::kCarte}};
    pagesPile_ = new QStackedWidget(c);
    for (const Page& p : pages()) {
        const QString cle = QLatin1String(p.cle);
        if (!_visibleKeys.contains(cle)) continue;
        _sousOnglets->ajouter(glyphes.value(cle), QString::fromUtf8(p.libelle));
        auto* z = pu::zoneDefilante(new QWidget, pagesPile_);
        z->setObjectName(QStringLiteral("page_") + cle);
        zones_.insert(cle, z);
        pagesPile_->addWidget(z);
    }
    auto* barre = miseenpage::zoneDefilante(_sousOnglets, c, Qt::ScrollBarAsNeeded);
    barre->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    barre->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    barre->setFixedHeight(50);
    v->addWidget(barre);
    v->addWidget(pagesPile_, 1);
    connect(_sousOnglets, &BarreOnglets::changement, pagesPile_, &QStackedWidget::setCurrentIndex);

    auto* bande = new QWidget(c);
    auto* hb = new QHBoxLayout(bande);
    hb->setContentsMargins(16, 8, 16, 12);
    auto* porteSave = new QWidget(bande);
    auto* hs = new QHBoxLayout(porteSave);
    hs->setContentsMargins(0, 0, 0, 0);
    hs->addStretch(1);
    save_ = porteSave;
    hb->addWidget(pu::centrer(porteSave, 640, bande));
    v->addWidget(bande);
    pile_->addWidget(c);
    pile_->setCurrentWidget(c);
    redessiner();
}

void ImpressionTicketTab::montrerPage(const QString& cle) {
    const int i = int(_visibleKeys.indexOf(cle));
    if (i >= 0 && _sousOnglets) _sousOnglets->selectionner(i);
}

ChampTexte* ImpressionTicketTab::poser(ChampTexte* c, QWidget* parent) {
    c->setParent(parent);
    c->show();
    return c;
}

void ImpressionTicketTab::redessiner() {
    if (!_config || !contenu_) return;
    QWidget* focus = QApplication::focusWidget();
    // The text fields outlive the pages: taken out before the old pages go.
    for (ChampTexte* c : std::as_const(champs_)) {
        c->hide();
        c->setParent(this);
    }
    for (const QString& cle : std::as_const(_visibleKeys)) {
        QScrollArea* z = zones_.value(cle);
        const int defilement = z->verticalScrollBar()->value();
        QWidget* ancien = z->takeWidget();
        z->setWidget(construirePage(cle));
        if (ancien) ancien->deleteLater();
        QPointer<QScrollArea> pz(z);
        QTimer::singleShot(0, z, [pz, defilement] {
            if (pz) pz->verticalScrollBar()->setValue(defilement);
        });
    }
    if (save_) {
        QLayout* l = save_->layout();
        while (l->count() > 1) {
            QLayoutItem* it = l->takeAt(1);
            if (QWidget* w = it->widget()) {
                w->hide();
                w->setParent(nullptr);
                w->deleteLater();
            }
            delete it;
        }
        auto* b = new pui::BoutonAction(
            QStringLiteral("Sauvegarder"), QStringLiteral("Sauvegarde…"), icones::disquette, _sauvegardeEnCours,
            [this] { _sauvegarder(); }, save_);
        b->setObjectName(QStringLiteral("sauvegarder"));
        b->setMinimumWidth(200);
        l->addWidget(b);
    }
    for (ChampTexte* c : std::as_const(champs_))
        if (c->edit() == focus && c->isVisibleTo(this)) c->edit()->setFocus();
    Q_EMIT redessine();
}

void ImpressionTicketTab::suivreTuile(peripheriques_ui::Tuile* tuile) {
    const QString nom = tuile->objectName();
    if (const auto avant = tuilesDessinees_.constFind(nom); avant != tuilesDessinees_.cend())
        tuile->animerDepuis(*avant);
    tuilesDessinees_.insert(nom, tuile->selectionne());
}

template <class F>
void ImpressionTicketTab::modifier(F f) {
    if (!_config) return;
    f(*_config);
    redessiner();
}

void ImpressionTicketTab::copierChampsTexte() {
    TicketPrinterConfig& c = *_config;
    auto t = [this](const char* nom) { return champ(QLatin1String(nom))->text(); };
    c.wifiIp = t("_ipCtrl").trimmed();
    c.wifiPort = epd::entierDecimal(t("_portCtrl")).value_or(9100);
    c.piedTicket = t("_piedCtrl").trimmed();
    c.afficheurCmdTailleL1 = t("_cmdTailleL1Ctrl").trimmed();
    c.afficheurCmdTailleReset = t("_cmdTailleResetCtrl").trimmed();
    c.balancePattern = t("_balancePatternCtrl").trimmed();
    c.tpeNom = t("_tpeNomCtrl").trimmed();
    c.tpeGabaritCommande = t("_tpeGabaritCtrl");
    c.tpeMotApprouve = t("_tpeMotApprouveCtrl").trimmed();
    c.tpeMotRefuse = t("_tpeMotRefuseCtrl").trimmed();
    c.tpeIp = t("_tpeIpCtrl").trimmed();
    c.tpeIpPort = epd::entierDecimal(t("_tpeIpPortCtrl")).value_or(c.tpeIpPort);
    c.tpeTimeoutSecondes = epd::entierDecimal(t("_tpeTimeoutCtrl")).value_or(c.tpeTimeoutSecondes);
    c.tpeSdkLien = t("_tpeSdkLienCtrl").trimmed();
}

void ImpressionTicketTab::copierBoutique() {
    _config->boutiqueNom = nomBoutique;
    _config->hotelTelephone = telephoneBoutique;
    _config->hotelAdresse = adresseBoutique;
    _config->devise = deviseBoutique;
}

void ImpressionTicketTab::bandeau(const std::optional<QString>& erreur, const QString& succes) {
    if (erreur)
        BarreMessage::afficher(this, *erreur, BarreMessage::Genre::erreur, 5000);
    else
        BarreMessage::afficher(this, succes, BarreMessage::Genre::succes, 3000);
}

void ImpressionTicketTab::_sauvegarder() {
    if (!_config) return;
    copierChampsTexte();
    copierBoutique();
    _sauvegardeEnCours = true;
    redessiner();
    const TicketPrinterConfig c = *_config;
    tache::lancer(
        this,
        [c, imprimante = &imprimante_] {
            // The copy is emptied even after a partial write: the next reader sees what was stored.
            try {
                c.sauvegarder();
            } catch (...) {
                imprimante->invaliderConfig();
                throw;
            }
            imprimante->invaliderConfig();
        },
        [this](tache::Issue<std::monostate> r) {
            _sauvegardeEnCours = false;
            redessiner();
            if (r.ok())
                BarreMessage::afficher(this, QStringLiteral("Configuration sauvegardée"), BarreMessage::Genre::succes,
                                       4000);
            else
                BarreMessage::afficher(this, tache::texteEchec(r, QStringLiteral("Erreur lors de la sauvegarde")),
                                       BarreMessage::Genre::erreur, 5000);
        });
}

template <class Test, class Fin>
void ImpressionTicketTab::stockerPuis(bool ImpressionTicketTab::*drapeau, Test test, Fin fin) {
    const TicketPrinterConfig c = *_config;
    this->*drapeau = true;
    redessiner();
    tache::lancer(
        this,
        [c, test, imprimante = &imprimante_]() mutable {
            c.sauvegarder();
            imprimante->invaliderConfig();
            return test(*imprimante);
        },
        [this, drapeau, fin](auto r) {
            this->*drapeau = false;
            redessiner();
            fin(std::move(r));
        });
}

void ImpressionTicketTab::_testerImpression() {
    if (!_config || _testImpressionEnCours) return;
    TicketPrinterConfig& c = *_config;
    c.wifiIp = champ(QStringLiteral("_ipCtrl"))->text().trimmed();
    c.wifiPort = epd::entierDecimal(champ(QStringLiteral("_portCtrl"))->text()).value_or(9100);
    c.piedTicket = champ(QStringLiteral("_piedCtrl"))->text().trimmed();
    copierBoutique();
    const QString nom = nomBoutique;
    stockerPuis(
        &ImpressionTicketTab::_testImpressionEnCours,
        [nom, t = horloge_.maintenant()](ImprimanteTicket& i) {
            return TicketPrinterService::testerImpression(i, nom, t);
        },
        [this](tache::Issue<ResultatImpression> r) {
            bandeau(r.ok() ? *r : std::optional<QString>(r.erreur), QStringLiteral("Ticket test envoyé ✓"));
        });
}

void ImpressionTicketTab::_testerFacture() {
    if (!_config || _testFactureEnCours) return;
    const QString nom = nomBoutique;
    stockerPuis(
        &ImpressionTicketTab::_testFactureEnCours,
        [nom, t = horloge_.maintenant()](ImprimanteTicket& i) { return i.testerFactureSecondaire(nom, t); },
        [this](tache::Issue<ResultatImpression> r) {
            bandeau(r.ok() ? *r : std::optional<QString>(r.erreur), QStringLiteral("Facture test envoyée ✓"));
        });
}

void ImpressionTicketTab::_testerTiroir() {
    if (!_config || _testTiroirEnCours) return;
    stockerPuis(
        &ImpressionTicketTab::_testTiroirEnCours, [](ImprimanteTicket& i) { return i.ouvrirTiroir(); },
        [this](tache::Issue<ResultatImpression> r) {
            bandeau(r.ok() ? *r : std::optional<QString>(r.erreur), QStringLiteral("Tiroir ouvert ✓"));
        });
}

void ImpressionTicketTab::_testerAfficheur() {
    if (!_config || _testAfficheurEnCours) return;
    _config->afficheurCmdTailleL1 = champ(QStringLiteral("_cmdTailleL1Ctrl"))->text().trimmed();
    _config->afficheurCmdTailleReset = champ(QStringLiteral("_cmdTailleResetCtrl"))->text().trimmed();
    const QString nom = nomBoutique;
    stockerPuis(
        &ImpressionTicketTab::_testAfficheurEnCours,
        [nom](ImprimanteTicket& i) { return PeripheriquesPoste(i).testerAfficheur(nom); },
        [this](tache::Issue<ResultatImpression> r) {
            bandeau(r.ok() ? *r : std::optional<QString>(r.erreur), QStringLiteral("Afficheur OK ✓"));
        });
}

void ImpressionTicketTab::_testerBalance() {
    if (!_config || _testBalanceEnCours) return;
    _config->balancePattern = champ(QStringLiteral("_balancePatternCtrl"))->text().trimmed();
    stockerPuis(
        &ImpressionTicketTab::_testBalanceEnCours,
        [](ImprimanteTicket& i) { return PeripheriquesPoste(i).testerBalance(); },
        [this](tache::Issue<ResultatTestBalance> r) {
            if (!r.ok()) return bandeau(r.erreur, {});
            if (r->ok)
                BarreMessage::afficher(this, r->message, BarreMessage::Genre::succes, 3000);
            else
                BarreMessage::afficher(this, r->message, BarreMessage::Genre::erreur, 5000);
        });
}

void ImpressionTicketTab::_detecterAfficheur() {
    if (!_config || _config->afficheurPort.isEmpty() || _detectionAfficheurEnCours) return;
    _detectionAfficheurEnCours = true;
    _resultatDetectionAfficheur.reset();
    redessiner();
    const QString port = _config->afficheurPort;
    const qint64 baud = _config->afficheurBaud;
    tache::lancer(
        this, [port, baud] { return TicketPrinterService::detecterAfficheur(port, baud); },
        [this](tache::Issue<std::optional<QString>> r) {
            _detectionAfficheurEnCours = false;
            if (r.ok() && *r)
                _resultatDetectionAfficheur = QStringLiteral("Réponse reçue : \"%1\"").arg(**r);
            else
                _resultatDetectionAfficheur = QStringLiteral(
                    "Aucune réponse du périphérique — c'est normal pour la plupart des afficheurs bas de gamme "
                    "(liaison TX uniquement, sans retour possible). Si votre modèle accepte des codes de taille de "
                    "police, activez \"Personnalisé\" ci-dessous et reportez-les depuis son manuel.");
            redessiner();
        });
}

void ImpressionTicketTab::_detecterTpe() {
    if (_detectionTpeEnCours) return;
    _detectionTpeEnCours = true;
    _resultatDetectionTpe.reset();
    redessiner();
    tache::lancer(
        this, [] { return TicketPrinterService::detecterTpe(); },
        [this](tache::Issue<std::optional<QString>> r) {
            _detectionTpeEnCours = false;
            if (r.ok() && *r)
                _resultatDetectionTpe = QStringLiteral("Détecté : ") + **r;
            else
                _resultatDetectionTpe = QStringLiteral(
                    "Aucun TPE détecté — résultat normal pour de nombreux modèles (interface série générique sans "
                    "nom de marque exploitable).");
            redessiner();
        });
}

void ImpressionTicketTab::_scannerBluetooth() {
    if (_scanBluetoothEnCours) return;
    _scanBluetoothEnCours = true;
    _appareilsBluetooth.clear();
    _raisonBluetooth.clear();
    redessiner();
    struct Scan {
        QList<AppareilBluetooth> appareils;
        QString raison;
    };
    tache::lancer(
        this,
        [] {
            Scan s;
            s.appareils = TicketPrinterService::scannerBluetooth(&s.raison);
            return s;
        },
        [this](tache::Issue<Scan> r) {
            _scanBluetoothEnCours = false;
            _bluetoothScanne = true;
            if (r.ok()) {
                _appareilsBluetooth = r->appareils;
                _raisonBluetooth = r->raison;
            }
            redessiner();
        });
}

void ImpressionTicketTab::_scannerPortsCom() {
    if (_scanPortsEnCours) return;
    _scanPortsEnCours = true;
    _portsCom.clear();
    redessiner();
    tache::lancer(
        this, [] { return TicketPrinterService::listerPortsCom(); },
        [this](tache::Issue<QStringList> r) {
            _scanPortsEnCours = false;
            if (r.ok()) _portsCom = *r;
            redessiner();
        });
}

bool ImpressionTicketTab::lienTelechargementValide(const QString& lien) {
    const QUrl u(lien.trimmed(), QUrl::StrictMode);
    const QString schema = u.scheme().toLower();
    return u.isValid() && (schema == u"http" || schema == u"https") && !u.host().isEmpty();
}

void ImpressionTicketTab::ouvrirLienSdk() {
    if (!_config || !lienTelechargementValide(_config->tpeSdkLien)) return;
    const QString lien = _config->tpeSdkLien.trimmed();
    if (auto* l = plugins::obtenir<tolvane::UrlLauncherPlugin>()) {
        QString erreur;
        if (!l->launch(lien, &erreur) && !erreur.isEmpty())
            BarreMessage::afficher(this, erreur, BarreMessage::Genre::erreur, 5000);
        return;
    }
    QDesktopServices::openUrl(QUrl(lien));
}

// ---------------------------------------------------------------- pages

QWidget* ImpressionTicketTab::construirePage(const QString& cle) {
    QWidget* contenu = nullptr;
    if (cle == u"imprimante") contenu = pageImprimante();
    if (cle == u"tiroir") contenu = pageTiroir();
    if (cle == u"afficheur") contenu = pageAfficheur();
    if (cle == u"codebarre") contenu = pageCodeBarre();
    if (cle == u"balance") contenu = pageBalance();
    if (cle == u"tpe") contenu = pageTpe();
    auto* porteur = new QWidget;
    // The page follows the window's width: the printer columns stack below 700 instead of holding it wider.
    porteur->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* v = new QVBoxLayout(porteur);
    v->setContentsMargins(16, 16, 16, 16);
    v->addWidget(pu::centrer(contenu, cle == u"imprimante" ? 1100 : 640, porteur));
    v->addStretch(1);
    return porteur;
}

QWidget* ImpressionTicketTab::selecteurPort(const QString& choisi,
                                            std::function<void(TicketPrinterConfig&, QString)> poserPort) {
    return new pui::PortComSelector(
        _portsCom, choisi, _scanPortsEnCours,
        [this, poserPort](const QString& p) { modifier([&](TicketPrinterConfig& c) { poserPort(c, p); }); },
        [this] { _scannerPortsCom(); });
}

namespace ecran_peripheriques_detail {

QWidget* colonne(QWidget* parent = nullptr) {
    auto* w = new QWidget(parent);
    auto* v = new QVBoxLayout(w);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(16);
    return w;
}

SectionCard* section(const QString& titre, icones::Glyphe g, QWidget* parent) {
    return new SectionCard(titre, g, RoleCouleur::primaire, parent);
}

}  // namespace ecran_peripheriques_detail

QWidget* ImpressionTicketTab::pageImprimante() {
    QWidget* gauche = epd::colonne();
    auto* vg = static_cast<QVBoxLayout*>(gauche->layout());

    vg->addWidget(sectionActivation(gauche));
    vg->addWidget(sectionConnexion(gauche));
    vg->addWidget(sectionPapier(gauche));
    vg->addWidget(sectionMiseEnPage(gauche));
    auto* ticket = new pui::BoutonAction(QStringLiteral("Ticket de test"), QStringLiteral("Impression…"),
                                         icones::imprimante, _testImpressionEnCours, [this] { _testerImpression(); });
    ticket->setObjectName(QStringLiteral("ticketTest"));
    vg->addWidget(epd::aDroite(ticket, gauche));

    QWidget* droite = epd::colonne();
    auto* vd = static_cast<QVBoxLayout*>(droite->layout());
    vd->addWidget(sectionContenu(droite));
    vd->addWidget(sectionFacture(droite));
    auto* facture = new pui::BoutonAction(QStringLiteral("Facture de test"), QStringLiteral("Impression…"),
                                          icones::imprimante, _testFactureEnCours, [this] { _testerFacture(); });
    facture->setObjectName(QStringLiteral("factureTest"));
    vd->addWidget(epd::aDroite(facture, droite));

    vd->addWidget(sectionReport(droite));
    vg->addStretch(1);
    vd->addStretch(1);
    return new DeuxColonnes(gauche, droite, 700, nullptr, 640);
}

// The switch of ticket printing.
SectionCard* ImpressionTicketTab::sectionActivation(QWidget* colonne) {
    TicketPrinterConfig& c = *_config;
    using TPC = TicketPrinterConfig;
    auto* s1 = epd::section(QStringLiteral("Impression ticket"), icones::imprimante, colonne);
    s1->contenu()->addWidget(epd::ligneEtat(
        QStringLiteral("Activer l'impression ticket"), QStringLiteral("Imprime un ticket après chaque vente"), c.actif,
        [this](bool v) { modifier([v](TPC& x) { x.actif = v; }); }, s1, QStringLiteral("actif")));
    return s1;
}

// The connection type and what that type needs: address and port, the paired device, the system printer.
SectionCard* ImpressionTicketTab::sectionConnexion(QWidget* colonne) {
    TicketPrinterConfig& c = *_config;
    using TPC = TicketPrinterConfig;
    auto* s2 = epd::section(QStringLiteral("Type de connexion"), epd::kWifi, colonne);
    struct Type {
        icones::Glyphe icone;
        const char* id;
        QString label;
    };
    const QList<Type> types{{epd::kWifi, "wifi", QStringLiteral("WiFi / Réseau")},
                            {epd::kBluetooth, "bluetooth", QStringLiteral("Bluetooth")},
                            {epd::kUsb, "usb", QStringLiteral("USB (imprimante système)")}};
    QList<QWidget*> tuiles;
    for (const Type& t : types) {
        const QString id = QLatin1String(t.id);
        auto* b = new pui::TypeBtn(
            t.label, t.icone, c.typeConnexion == id, [this, id] { modifier([id](TPC& x) { x.typeConnexion = id; }); },
            s2);
        b->setObjectName(QStringLiteral("type_") + id);
        suivreTuile(b);
        tuiles << b;
    }
    s2->contenu()->addWidget(epd::coteACote(tuiles, s2));
    if (c.typeConnexion == u"wifi") {
        s2->contenu()->addWidget(epd::coteACote({poser(champs_.value(QStringLiteral("_ipCtrl")), nullptr),
                                                 poser(champs_.value(QStringLiteral("_portCtrl")), nullptr)},
                                                s2, {2, 1}));
        s2->contenu()->addWidget(pu::note(QStringLiteral("Port par défaut : 9100 (ESC/POS sur TCP)"), s2, 12));
    } else if (c.typeConnexion == u"bluetooth") {
        if (!c.bluetoothNom.isEmpty())
            s2->contenu()->addWidget(new pui::AppareilSelectionne(
                c.bluetoothNom, c.bluetoothAdresse,
                [this] {
                    modifier([](TPC& x) {
                        x.bluetoothNom.clear();
                        x.bluetoothAdresse.clear();
                    });
                },
                s2));
        else {
            auto* aucun = pu::note(QStringLiteral("Aucun appareil sélectionné"), s2, 13);
            aucun->setObjectName(QStringLiteral("aucunAppareil"));
            s2->contenu()->addWidget(aucun);
        }
        auto* scan = new pui::BoutonAction(
            QStringLiteral("Scanner"), QStringLiteral("Recherche…"), epd::kBluetooth, _scanBluetoothEnCours,
            [this] { _scannerBluetooth(); }, s2, "contour");
        scan->setObjectName(QStringLiteral("scannerBluetooth"));
        s2->contenu()->addWidget(epd::aDroite(scan, s2));
        if (_bluetoothScanne && _appareilsBluetooth.isEmpty() && !_raisonBluetooth.isEmpty()) {
            auto* raison = pu::note(_raisonBluetooth, s2, 13);
            raison->setObjectName(QStringLiteral("raisonBluetooth"));
            s2->contenu()->addWidget(raison);
        }
        if (_bluetoothScanne && !_appareilsBluetooth.isEmpty())
            for (const AppareilBluetooth& a : std::as_const(_appareilsBluetooth))
                s2->contenu()->addWidget(epd::ligneListe(
                    a.nom, a.adresse, a.adresse == c.bluetoothAdresse,
                    [this, a] {
                        modifier([a](TPC& x) {
                            x.bluetoothAdresse = a.adresse;
                            x.bluetoothNom = a.nom;
                        });
                    },
                    s2));
    } else if (c.typeConnexion == u"usb") {
        if (_imprimantes.isEmpty())
            s2->contenu()->addWidget(epd::boiteInfo(epd::kAucuneImprimante, s2, QStringLiteral("aucuneImprimanteUsb")));
        else {
            s2->contenu()->addWidget(pu::libelleGras(QStringLiteral("Sélectionner l'imprimante :"), s2, 13));
            for (const QString& n : std::as_const(_imprimantes))
                s2->contenu()->addWidget(epd::ligneListe(
                    n, {}, n == c.usbImprimante, [this, n] { modifier([n](TPC& x) { x.usbImprimante = n; }); }, s2));
        }
        s2->contenu()->addWidget(pu::note(
            QStringLiteral(
                "Conseil : les imprimantes thermiques USB génèrent souvent un ticket PDF via le pilote du système."),
            s2, 12));
    }
    return s2;
}

// Paper width, auto-cut and the text size of the thermal road.
SectionCard* ImpressionTicketTab::sectionPapier(QWidget* colonne) {
    TicketPrinterConfig& c = *_config;
    using TPC = TicketPrinterConfig;
    auto* s3 = epd::section(QStringLiteral("Format du papier"), epd::kRecu, colonne);
    auto* f58 = new pui::FormatBtn(
        QStringLiteral("58 mm"), QStringLiteral("32 caractères/ligne"), c.formatPapier == u"58",
        [this] { modifier([](TPC& x) { x.formatPapier = QStringLiteral("58"); }); }, s3);
    f58->setObjectName(QStringLiteral("format_58"));
    auto* f80 = new pui::FormatBtn(
        QStringLiteral("80 mm"), QStringLiteral("48 caractères/ligne"), c.formatPapier == u"80",
        [this] { modifier([](TPC& x) { x.formatPapier = QStringLiteral("80"); }); }, s3);
    f80->setObjectName(QStringLiteral("format_80"));
    suivreTuile(f58);
    suivreTuile(f80);
    s3->contenu()->addWidget(epd::coteACote({f58, f80}, s3));
    s3->contenu()->addWidget(epd::ligneSwitch(
        QStringLiteral("Coupure automatique (auto-cut)"), QStringLiteral("Coupe le ticket après impression"),
        c.coupureAuto, [this](bool v) { modifier([v](TPC& x) { x.coupureAuto = v; }); }, s3,
        QStringLiteral("coupureAuto")));
    s3->contenu()->addWidget(pu::libelleGras(QStringLiteral("Taille du texte (WiFi/Bluetooth)"), s3, 13));
    s3->contenu()->addWidget(
        pu::note(QStringLiteral("Une imprimante thermique n'a pas de police ni de marges "
                                "réglables — seule la taille du corps du ticket peut être agrandie."),
                 s3, 12));
    s3->contenu()->addWidget(epd::radios<QString>(
        {},
        {{QStringLiteral("Normal"), QStringLiteral("normal")}, {QStringLiteral("Grande"), QStringLiteral("grande")}},
        c.tailleTicketEscPos, [this](QString v) { modifier([v](TPC& x) { x.tailleTicketEscPos = v; }); }, s3,
        QStringLiteral("tailleTicket")));
    return s3;
}

// Font and margins of the roll-paper PDF of the system-printer road.
SectionCard* ImpressionTicketTab::sectionMiseEnPage(QWidget* colonne) {
    TicketPrinterConfig& c = *_config;
    using TPC = TicketPrinterConfig;
    auto* s4 = epd::section(QStringLiteral("Mise en page du ticket PDF (USB)"), epd::kMiseEnPage, colonne);
    auto* police = new ChampListe(QStringLiteral("Police"), s4);
    police->setObjectName(QStringLiteral("pdfPolice"));
    const QStringList polices{QStringLiteral("arial"), QStringLiteral("times"), QStringLiteral("courier")};
    police->liste()->addItems(
        {QStringLiteral("Arial"), QStringLiteral("Times New Roman"), QStringLiteral("Courier New")});
    police->liste()->setCurrentIndex(int(polices.indexOf(c.pdfPolice)));
    connect(police->liste(), &QComboBox::activated, this, [this, polices](int i) {
        if (i >= 0) modifier([&](TPC& x) { x.pdfPolice = polices.at(i); });
    });
    s4->contenu()->addWidget(police);
    auto stepper = [this, s4](const QString& label, double valeur, double min, double max, double TPC::*champ,
                              const char* nom) {
        auto* st = new pui::StepperNumerique(
            label, valeur, min, max, [this, champ](double v) { modifier([&](TPC& x) { x.*champ = v; }); }, s4);
        st->setObjectName(QLatin1String(nom));
        return static_cast<QWidget*>(st);
    };
    s4->contenu()->addWidget(epd::coteACote(
        {stepper(QStringLiteral("Taille (pt)"), c.pdfTaille, 6, 14, &TPC::pdfTaille, "pdfTaille"),
         stepper(QStringLiteral("Marge gauche (mm)"), c.pdfMargeMm, 2, 15, &TPC::pdfMargeMm, "pdfMargeMm")},
        s4));
    s4->contenu()->addWidget(
        epd::coteACote({stepper(QStringLiteral("Marge droite — ticket vente (mm)"), c.pdfMargeDroiteMm, 2, 15,
                                &TPC::pdfMargeDroiteMm, "pdfMargeDroiteMm"),
                        stepper(QStringLiteral("Marge haut — tous les tickets (mm)"), c.pdfMargeHautMm, 0, 15,
                                &TPC::pdfMargeHautMm, "pdfMargeHautMm")},
                       s4));
    s4->contenu()->addWidget(
        pu::note(QStringLiteral(
                     "Si le contenu du ticket de vente est décalé sur le papier (marge gauche/droite inégales à "
                     "l'impression), ajustez cette marge droite séparément — les autres tickets (avoir, arrêt de "
                     "caisse…) restent sur la marge gauche ci-dessus, symétrique. La marge haut, elle, est séparée "
                     "sur TOUS les tickets — réduisez-la (jusqu'à 0) pour pousser le contenu vers le haut du papier."),
                 s4, 12));
    return s4;
}

// The ticket footer.
SectionCard* ImpressionTicketTab::sectionContenu(QWidget* colonne) {
    auto* s5 = epd::section(QStringLiteral("Contenu du ticket"), epd::kTexte, colonne);
    s5->contenu()->addWidget(pu::libelleGras(QStringLiteral("Pied de ticket"), s5, 13));
    s5->contenu()->addWidget(poser(champs_.value(QStringLiteral("_piedCtrl")), s5));
    s5->contenu()->addWidget(pu::note(
        QStringLiteral("L'en-tête (nom de la boutique) est repris automatiquement depuis la fiche boutique."), s5, 12));
    return s5;
}

// The A4/A5 invoice printer and its paper.
SectionCard* ImpressionTicketTab::sectionFacture(QWidget* colonne) {
    TicketPrinterConfig& c = *_config;
    using TPC = TicketPrinterConfig;
    auto* s6 = epd::section(QStringLiteral("Imprimante secondaire (Facture A4/A5)"), icones::imprimante, colonne);
    s6->contenu()->addWidget(pu::note(QStringLiteral("Pour les clients qui ont besoin d'une facture A4/A5 pour leur "
                                                     "comptabilité, en plus du ticket de vente habituel."),
                                      s6, 12));
    if (_imprimantes.isEmpty())
        s6->contenu()->addWidget(epd::boiteInfo(epd::kAucuneImprimante, s6, QStringLiteral("aucuneImprimanteFacture")));
    else {
        auto* liste = new QWidget(s6);
        liste->setObjectName(QStringLiteral("imprimantesFacture"));
        auto* vl = new QVBoxLayout(liste);
        vl->setContentsMargins(0, 0, 0, 0);
        vl->setSpacing(2);
        vl->addWidget(epd::ligneListe(
            QStringLiteral("Aucune (facture désactivée)"), {}, c.factureSecondaireImprimante.isEmpty(),
            [this] { modifier([](TPC& x) { x.factureSecondaireImprimante.clear(); }); }, liste));
        for (const QString& n : std::as_const(_imprimantes))
            vl->addWidget(epd::ligneListe(
                n, {}, n == c.factureSecondaireImprimante,
                [this, n] { modifier([n](TPC& x) { x.factureSecondaireImprimante = n; }); }, liste));
        s6->contenu()->addWidget(liste);
    }
    s6->contenu()->addWidget(
        pu::libelleGras(QStringLiteral("Format du papier (indépendant du \"Format Facture\" général)"), s6, 13));
    auto* a4 = new pui::FormatBtn(
        QStringLiteral("A4"), QStringLiteral("210 × 297 mm"), c.factureSecondaireFormat == u"A4",
        [this] { modifier([](TPC& x) { x.factureSecondaireFormat = QStringLiteral("A4"); }); }, s6);
    a4->setObjectName(QStringLiteral("facture_A4"));
    auto* a5 = new pui::FormatBtn(
        QStringLiteral("A5"), QStringLiteral("148 × 210 mm"), c.factureSecondaireFormat == u"A5",
        [this] { modifier([](TPC& x) { x.factureSecondaireFormat = QStringLiteral("A5"); }); }, s6);
    a5->setObjectName(QStringLiteral("facture_A5"));
    suivreTuile(a4);
    suivreTuile(a5);
    s6->contenu()->addWidget(epd::coteACote({a4, a5}, s6));
    return s6;
}

// Sending tickets and invoices to a PC when this post cannot print.
SectionCard* ImpressionTicketTab::sectionReport(QWidget* colonne) {
    TicketPrinterConfig& c = *_config;
    using TPC = TicketPrinterConfig;
    auto* s7 = epd::section(QStringLiteral("Report de l'impression vers un PC"), epd::kOrdinateur, colonne);
    s7->contenu()->addWidget(pu::note(
        QStringLiteral("Quand ce poste n'a pas d'imprimante utilisable, les documents partent dans une file "
                       "d'attente au lieu d'être imprimés ici. Un PC doté d'une imprimante les sort ensuite depuis "
                       "Gestion de Vente → Impression (impression automatique possible). L'aperçu reste toujours "
                       "local."),
        s7, 12));
    s7->contenu()->addWidget(epd::ligneSwitch(
        QStringLiteral("Reporter les tickets de vente"),
        QStringLiteral("Le PC l'imprime sur son imprimante ticket (même config)."), c.reporterTicketsSurPc,
        [this](bool v) { modifier([v](TPC& x) { x.reporterTicketsSurPc = v; }); }, s7,
        QStringLiteral("reporterTickets")));
    s7->contenu()->addWidget(epd::ligneSwitch(
        QStringLiteral("Reporter les factures A4/A5"),
        QStringLiteral("Le PC l'imprime sur son imprimante document (jamais sur l'imprimante ticket)."),
        c.reporterFacturesSurPc, [this](bool v) { modifier([v](TPC& x) { x.reporterFacturesSurPc = v; }); }, s7,
        QStringLiteral("reporterFactures")));
    return s7;
}

QWidget* ImpressionTicketTab::pageTiroir() {
    using TPC = TicketPrinterConfig;
    const TicketPrinterConfig& c = *_config;
    QWidget* col = epd::colonne();
    auto* s = epd::section(QStringLiteral("Tiroir de caisse"), epd::kTiroir, col);
    s->contenu()->addWidget(epd::ligneEtat(
        QStringLiteral("Activer le tiroir de caisse"), QStringLiteral("Ouvre le tiroir à chaque vente cash"),
        c.tiroirActif, [this](bool v) { modifier([v](TPC& x) { x.tiroirActif = v; }); }, s,
        QStringLiteral("tiroirActif")));
    if (c.tiroirActif) {
        s->contenu()->addWidget(epd::radios<bool>(
            {}, {{QStringLiteral("Via l'imprimante"), true}, {QStringLiteral("Port série direct"), false}},
            c.tiroirViaImprimante, [this](bool v) { modifier([v](TPC& x) { x.tiroirViaImprimante = v; }); }, s,
            QStringLiteral("tiroirVia")));
        if (!c.tiroirViaImprimante)
            s->contenu()->addWidget(selecteurPort(c.tiroirPort, [](TPC& x, QString p) { x.tiroirPort = p; }));
        auto* b = new pui::BoutonAction(QStringLiteral("Tester l'ouverture"), QStringLiteral("Test…"), epd::kTiroir,
                                        _testTiroirEnCours, [this] { _testerTiroir(); });
        b->setObjectName(QStringLiteral("testerTiroir"));
        s->contenu()->addWidget(epd::aDroite(b, s));
    }
    col->layout()->addWidget(s);
    return col;
}

QWidget* ImpressionTicketTab::pageAfficheur() {
    using TPC = TicketPrinterConfig;
    const TicketPrinterConfig& c = *_config;
    QWidget* col = epd::colonne();
    auto* s = epd::section(QStringLiteral("Afficheur de prix"), epd::kAfficheur, col);
    auto* v = s->contenu();
    v->addWidget(epd::ligneEtat(
        QStringLiteral("Activer l'afficheur de prix"), QStringLiteral("Pôle display — affiche le produit et le total"),
        c.afficheurActif, [this](bool b) { modifier([b](TPC& x) { x.afficheurActif = b; }); }, s,
        QStringLiteral("afficheurActif")));
    if (c.afficheurActif) {
        v->addWidget(selecteurPort(c.afficheurPort, [](TPC& x, QString p) { x.afficheurPort = p; }));
        auto* det = new pui::BoutonAction(
            QStringLiteral("Détecter le modèle"), QStringLiteral("Détection…"), epd::kRecherche,
            _detectionAfficheurEnCours, [this] { _detecterAfficheur(); }, s, "contour");
        det->setObjectName(QStringLiteral("detecterAfficheur"));
        if (c.afficheurPort.isEmpty()) det->setEnabled(false);
        v->addWidget(epd::aDroite(det, s));
        if (_resultatDetectionAfficheur)
            v->addWidget(epd::boiteInfo(*_resultatDetectionAfficheur, s, QStringLiteral("resultatDetectionAfficheur")));
        v->addWidget(epd::ligneSwitch(
            QStringLiteral("Afficheur à chiffres seuls"),
            QStringLiteral("Modèle LED sans lettres (ex. \"Price/Total\" à 7 segments) : envoie uniquement le montant, "
                           "sans nom de produit ni remplissage."),
            c.afficheurNumeriqueSeul, [this](bool b) { modifier([b](TPC& x) { x.afficheurNumeriqueSeul = b; }); }, s,
            QStringLiteral("numeriqueSeul")));
        auto entiers = [](std::initializer_list<qint64> vs) {
            QList<std::pair<QString, qint64>> r;
            for (qint64 x : vs) r.append({QString::number(x), x});
            return r;
        };
        v->addWidget(epd::radios<qint64>(
            QStringLiteral("Vitesse (baud rate) :"), entiers({1200, 2400, 4800, 9600, 19200}), c.afficheurBaud,
            [this](qint64 b) { modifier([b](TPC& x) { x.afficheurBaud = b; }); }, s, QStringLiteral("afficheurBaud")));
        if (c.afficheurNumeriqueSeul) {
            v->addWidget(epd::radios<qint64>(
                QStringLiteral("Nombre de chiffres de l'afficheur :"), entiers({4, 5, 6, 7, 8}),
                c.afficheurNombreChiffres,
                [this](qint64 b) { modifier([b](TPC& x) { x.afficheurNombreChiffres = b; }); }, s,
                QStringLiteral("afficheurChiffres")));
        } else {
            v->addWidget(epd::radios<qint64>(
                QStringLiteral("Largeur (colonnes) :"), entiers({16, 20, 24, 40}), c.afficheurLargeur,
                [this](qint64 b) { modifier([b](TPC& x) { x.afficheurLargeur = b; }); }, s,
                QStringLiteral("afficheurLargeur")));
            v->addWidget(epd::radios<QString>(
                QStringLiteral("Police de la ligne 1 :"),
                {{QStringLiteral("Générique (taille fixe)"), QStringLiteral("ascii")},
                 {QStringLiteral("Personnalisé (codes du modèle)"), QStringLiteral("personnalise")}},
                c.afficheurProtocole, [this](QString p) { modifier([p](TPC& x) { x.afficheurProtocole = p; }); }, s,
                QStringLiteral("afficheurProtocole")));
            v->addWidget(pu::note(
                c.afficheurProtocole == u"ascii"
                    ? QStringLiteral("La plupart des afficheurs bas de gamme n'ont pas de commande logicielle pour "
                                     "changer la taille : elle est fixée par le fabricant.")
                    : QStringLiteral("Reportez ici les codes hexadécimaux du manuel de votre afficheur (ex : \"1D 21 "
                                     "11\"). Laissez vide si inconnu."),
                s, 12));
            if (c.afficheurProtocole == u"personnalise") {
                v->addWidget(poser(champs_.value(QStringLiteral("_cmdTailleL1Ctrl")), s));
                v->addWidget(poser(champs_.value(QStringLiteral("_cmdTailleResetCtrl")), s));
            }
            v->addWidget(epd::radios<bool>(
                QStringLiteral("Passage à la ligne 2 :"),
                {{QStringLiteral("Retour automatique"), true}, {QStringLiteral("Saut de ligne (\\n)"), false}},
                c.afficheurSautAuto, [this](bool b) { modifier([b](TPC& x) { x.afficheurSautAuto = b; }); }, s,
                QStringLiteral("afficheurSaut")));
            v->addWidget(pu::note(
                c.afficheurSautAuto
                    ? QStringLiteral(
                          "La ligne 1 est complétée jusqu'à la largeur ci-dessus : la plupart des afficheurs "
                          "bas de gamme (EasyPos…) passent alors seuls à la ligne 2.")
                    : QStringLiteral("L'app envoie un saut de ligne explicite entre les 2 lignes : à utiliser si "
                                     "l'afficheur ne passe pas seul à la ligne 2."),
                s, 12));
        }
        auto* test = new pui::BoutonAction(QStringLiteral("Tester l'afficheur"), QStringLiteral("Test…"),
                                           epd::kAfficheur, _testAfficheurEnCours, [this] { _testerAfficheur(); });
        test->setObjectName(QStringLiteral("testerAfficheur"));
        v->addWidget(epd::aDroite(test, s));
    }
    col->layout()->addWidget(s);
    return col;
}

QWidget* ImpressionTicketTab::pageCodeBarre() {
    using TPC = TicketPrinterConfig;
    const TicketPrinterConfig& c = *_config;
    QWidget* col = epd::colonne();
    auto* s = epd::section(QStringLiteral("Lecteur code-barres"), epd::kScanner, col);
    auto* v = s->contenu();
    v->addWidget(epd::ligneEtat(
        QStringLiteral("Activer le lecteur code-barres"),
        QStringLiteral("La plupart des douchettes fonctionnent nativement en mode clavier, sans pilote."),
        c.codebarreActif, [this](bool b) { modifier([b](TPC& x) { x.codebarreActif = b; }); }, s,
        QStringLiteral("codebarreActif")));
    if (c.codebarreActif) {
        v->addWidget(epd::radios<QString>(
            QStringLiteral("Comportement au scan (formulaire de vente) :"),
            {{QStringLiteral("Préparation — j'ajuste Qté/Prix avant d'ajouter"), QStringLiteral("preparation")},
             {QStringLiteral("Ajout direct — 1 unité ajoutée immédiatement au panier"), QStringLiteral("direct")}},
            c.codebarreMode, [this](QString m) { modifier([m](TPC& x) { x.codebarreMode = m; }); }, s,
            QStringLiteral("codebarreMode"), true));
        v->addWidget(pu::libelleGras(QStringLiteral("Zone de test"), s, 13));
        v->addWidget(poser(champs_.value(QStringLiteral("_testCodeBarreCtrl")), s));
        if (_resultatTestCodeBarre) {
            auto* r = new QWidget(s);
            auto* h = new QHBoxLayout(r);
            h->setContentsMargins(0, 0, 0, 0);
            auto* coche = new QLabel(r);
            icones::poser(coche, icones::coche, RoleCouleur::succes, 20);
            h->addWidget(coche);
            auto* t = epd::boiteInfo(*_resultatTestCodeBarre, r, QStringLiteral("resultatTestCodeBarre"));
            h->addWidget(t, 1);
            v->addWidget(r);
        }
    }
    col->layout()->addWidget(s);
    return col;
}

QWidget* ImpressionTicketTab::pageBalance() {
    using TPC = TicketPrinterConfig;
    const TicketPrinterConfig& c = *_config;
    QWidget* col = epd::colonne();
    auto* s = epd::section(QStringLiteral("Balance électronique"), epd::kBalance, col);
    auto* v = s->contenu();
    v->addWidget(epd::ligneEtat(
        QStringLiteral("Activer la balance électronique"),
        QStringLiteral("Connexion série, comme l'afficheur de prix."), c.balanceActive,
        [this](bool b) { modifier([b](TPC& x) { x.balanceActive = b; }); }, s, QStringLiteral("balanceActive")));
    if (c.balanceActive) {
        v->addWidget(selecteurPort(c.balancePort, [](TPC& x, QString p) { x.balancePort = p; }));
        QList<std::pair<QString, qint64>> bauds;
        for (qint64 b : {1200, 2400, 4800, 9600, 19200, 38400}) bauds.append({QString::number(b), b});
        v->addWidget(epd::radios<qint64>(
            QStringLiteral("Vitesse (baud rate) :"), bauds, c.balanceBaud,
            [this](qint64 b) { modifier([b](TPC& x) { x.balanceBaud = b; }); }, s, QStringLiteral("balanceBaud")));
        v->addWidget(epd::radios<QString>(
            QStringLiteral("Protocole de trame :"),
            {{QStringLiteral("Générique (1er nombre lu)"), QStringLiteral("generique")},
             {QStringLiteral("Toledo / Standard industriel"), QStringLiteral("toledo")},
             {QStringLiteral("Personnalisé (regex)"), QStringLiteral("personnalise")}},
            c.balanceProtocole, [this](QString p) { modifier([p](TPC& x) { x.balanceProtocole = p; }); }, s,
            QStringLiteral("balanceProtocole")));
        if (c.balanceProtocole == u"personnalise")
            v->addWidget(poser(champs_.value(QStringLiteral("_balancePatternCtrl")), s));
        v->addWidget(epd::radios<QString>(
            QStringLiteral("Unité :"),
            {{QStringLiteral("kg"), QStringLiteral("kg")}, {QStringLiteral("g"), QStringLiteral("g")}}, c.balanceUnite,
            [this](QString u) { modifier([u](TPC& x) { x.balanceUnite = u; }); }, s, QStringLiteral("balanceUnite")));
        auto* b = new pui::BoutonAction(QStringLiteral("Lire le poids"), QStringLiteral("Lecture…"), epd::kBalance,
                                        _testBalanceEnCours, [this] { _testerBalance(); });
        b->setObjectName(QStringLiteral("lirePoids"));
        v->addWidget(epd::aDroite(b, s));
    }
    col->layout()->addWidget(s);

    auto* e = epd::section(QStringLiteral("Étiquettes de pesée (balance autonome)"), epd::kEtiquette, col);
    auto* ve = e->contenu();
    ve->addWidget(pu::note(QStringLiteral("Pour les balances qui impriment elles-mêmes une étiquette code-barres "
                                          "(poids/prix encodés) — aucune connexion série requise, l'étiquette est "
                                          "simplement scannée avec le lecteur code-barres."),
                           e, 12));
    ve->addWidget(epd::ligneEtat(
        QStringLiteral("Activer le décodage des étiquettes de pesée"), {}, c.etiquettePeseeActive,
        [this](bool b) { modifier([b](TPC& x) { x.etiquettePeseeActive = b; }); }, e,
        QStringLiteral("etiquettePeseeActive")));
    if (c.etiquettePeseeActive) {
        // These fields write at every keystroke and do not rebuild the page.
        auto* prefixe = new ChampTexte(QStringLiteral("Préfixe"), e);
        prefixe->setObjectName(QStringLiteral("etiquettePrefixe"));
        prefixe->edit()->setPlaceholderText(QStringLiteral("2"));
        prefixe->edit()->setInputMethodHints(Qt::ImhDigitsOnly);
        prefixe->definirTexte(c.etiquettePeseePrefixe);
        connect(prefixe->edit(), &QLineEdit::textChanged, this, [this](const QString& t) {
            if (_config) _config->etiquettePeseePrefixe = t.trimmed();
        });
        auto* type = new ChampListe(QStringLiteral("Valeur encodée"), e);
        type->setObjectName(QStringLiteral("etiquetteType"));
        const QStringList types{QStringLiteral("poids"), QStringLiteral("montant")};
        type->liste()->addItems({QStringLiteral("Poids (g)"), QStringLiteral("Montant (FCFA)")});
        type->liste()->setCurrentIndex(int(types.indexOf(c.etiquettePeseeType)));
        connect(type->liste(), &QComboBox::activated, this, [this, types](int i) {
            if (i >= 0) modifier([&](TPC& x) { x.etiquettePeseeType = types.at(i); });
        });
        ve->addWidget(epd::coteACote({prefixe, type}, e));
        auto nombre = [this, e](const QString& label, const QString& indice, qint64 TPC::*champ, const char* nom) {
            auto* f = new ChampTexte(label, e);
            f->setObjectName(QLatin1String(nom));
            f->edit()->setObjectName(QLatin1String(nom));
            f->edit()->setPlaceholderText(indice);
            f->edit()->setInputMethodHints(Qt::ImhDigitsOnly);
            f->definirTexte(QString::number((*_config).*champ));
            connect(f->edit(), &QLineEdit::textChanged, this, [this, champ](const QString& t) {
                if (!_config) return;
                if (auto n = epd::entierDecimal(t)) (*_config).*champ = *n;
            });
            return static_cast<QWidget*>(f);
        };
        ve->addWidget(epd::coteACote({nombre(QStringLiteral("Position code produit"), QStringLiteral("ex : 2"),
                                             &TPC::etiquettePeseeCodePos, "etiquetteCodePos"),
                                      nombre(QStringLiteral("Longueur"), QStringLiteral("ex : 5"),
                                             &TPC::etiquettePeseeCodeLongueur, "etiquetteCodeLongueur")},
                                     e));
        ve->addWidget(epd::coteACote({nombre(QStringLiteral("Position valeur"), QStringLiteral("ex : 7"),
                                             &TPC::etiquettePeseeValeurPos, "etiquetteValeurPos"),
                                      nombre(QStringLiteral("Longueur"), QStringLiteral("ex : 5"),
                                             &TPC::etiquettePeseeValeurLongueur, "etiquetteValeurLongueur")},
                                     e));
        ve->addWidget(pu::note(QStringLiteral("Position 1 = premier chiffre du code-barres (13 chiffres au total). Le "
                                              "code produit correspond au \"Code balance\" renseigné sur chaque fiche "
                                              "produit (Stock actuel)."),
                               e, 12));
    }
    col->layout()->addWidget(e);
    return col;
}

QWidget* ImpressionTicketTab::pageTpe() {
    using TPC = TicketPrinterConfig;
    const TicketPrinterConfig& c = *_config;
    QWidget* col = epd::colonne();
    auto* s = epd::section(QStringLiteral("TPE (terminal de paiement)"), epd::kCarte, col);
    auto* v = s->contenu();
    v->addWidget(epd::ligneEtat(
        QStringLiteral("Activer le TPE"),
        QStringLiteral(
            "Pas d'intégration logicielle directe : le caissier valide le paiement sur le terminal physique."),
        c.tpeActif, [this](bool b) { modifier([b](TPC& x) { x.tpeActif = b; }); }, s, QStringLiteral("tpeActif")));
    if (c.tpeActif) {
        v->addWidget(poser(champs_.value(QStringLiteral("_tpeNomCtrl")), s));
        v->addWidget(epd::ligneSwitch(
            QStringLiteral("Rappel avant validation"),
            QStringLiteral("Affiche un message de confirmation avant d'enregistrer un paiement Carte ou Mobile."),
            c.tpeConfirmationAvantValidation,
            [this](bool b) { modifier([b](TPC& x) { x.tpeConfirmationAvantValidation = b; }); }, s,
            QStringLiteral("tpeConfirmation")));
    }
    col->layout()->addWidget(s);

    auto* p = epd::section(QStringLiteral("Intégration pilotée (avancé)"), epd::kIntegration, col);
    auto* vp = p->contenu();
    vp->addWidget(pu::note(
        QStringLiteral("Envoie le montant directement au TPE au lieu de la confirmation manuelle — ne fonctionne "
                       "qu'avec les TPE exposant une interface série/réseau texte configurable. La plupart des "
                       "terminaux du marché nécessitent leur propre SDK (voir détection ci-dessous)."),
        p, 12));
    vp->addWidget(epd::ligneEtat(
        QStringLiteral("Activer l'intégration pilotée"), {}, c.tpePiloteActif,
        [this](bool b) { modifier([b](TPC& x) { x.tpePiloteActif = b; }); }, p, QStringLiteral("tpePiloteActif")));
    if (c.tpePiloteActif) {
        vp->addWidget(epd::radios<QString>(
            {},
            {{QStringLiteral("Port série (COM)"), QStringLiteral("serie")},
             {QStringLiteral("Réseau (IP)"), QStringLiteral("reseau")}},
            c.tpeConnexion, [this](QString m) { modifier([m](TPC& x) { x.tpeConnexion = m; }); }, p,
            QStringLiteral("tpeConnexion")));
        if (c.tpeConnexion == u"serie") {
            vp->addWidget(selecteurPort(c.tpePort, [](TPC& x, QString port) { x.tpePort = port; }));
            QList<std::pair<QString, qint64>> bauds;
            for (qint64 b : {9600, 19200, 38400, 115200}) bauds.append({QString::number(b), b});
            vp->addWidget(epd::radios<qint64>(
                {}, bauds, c.tpeBaud, [this](qint64 b) { modifier([b](TPC& x) { x.tpeBaud = b; }); }, p,
                QStringLiteral("tpeBaud")));
        } else {
            vp->addWidget(epd::coteACote({poser(champs_.value(QStringLiteral("_tpeIpCtrl")), nullptr),
                                          poser(champs_.value(QStringLiteral("_tpeIpPortCtrl")), nullptr)},
                                         p, {3, 1}));
        }
        vp->addWidget(poser(champs_.value(QStringLiteral("_tpeGabaritCtrl")), p));
        vp->addWidget(pu::note(QStringLiteral("{montant} est remplacé par le montant à encaisser."), p, 12));
        vp->addWidget(epd::coteACote({poser(champs_.value(QStringLiteral("_tpeMotApprouveCtrl")), nullptr),
                                      poser(champs_.value(QStringLiteral("_tpeMotRefuseCtrl")), nullptr)},
                                     p));
        vp->addWidget(poser(champs_.value(QStringLiteral("_tpeTimeoutCtrl")), p));
    }
    vp->addWidget(pu::regle(p));
    vp->addWidget(pu::libelleGras(QStringLiteral("Détection du TPE branché"), p, 14));
    vp->addWidget(
        pu::note(QStringLiteral("Best-effort : recherche une marque connue parmi les périphériques série "
                                "du poste. \"Aucun détecté\" est un résultat normal pour de nombreux modèles, "
                                "pas une erreur."),
                 p, 12));
    auto* det = new pui::BoutonAction(
        QStringLiteral("Détecter un TPE"), QStringLiteral("Recherche…"), epd::kRecherche, _detectionTpeEnCours,
        [this] { _detecterTpe(); }, p, "contour");
    det->setObjectName(QStringLiteral("detecterTpe"));
    vp->addWidget(epd::aDroite(det, p));
    if (_resultatDetectionTpe)
        vp->addWidget(epd::boiteInfo(*_resultatDetectionTpe, p, QStringLiteral("resultatDetectionTpe")));
    vp->addWidget(poser(champs_.value(QStringLiteral("_tpeSdkLienCtrl")), p));
    vp->addWidget(pu::note(QStringLiteral("À renseigner une fois trouvé sur le site du fournisseur — l'app ne connaît "
                                          "pas ce lien à l'avance et ne peut pas le deviner."),
                           p, 12));
    if (!c.tpeSdkLien.isEmpty()) {
        auto* b = new pui::BoutonAction(
            QStringLiteral("Télécharger le SDK"), {}, icones::telecharger, false, [this] { ouvrirLienSdk(); }, p,
            "contour");
        b->setObjectName(QStringLiteral("telechargerSdk"));
        vp->addWidget(epd::aDroite(b, p));
    }
    col->layout()->addWidget(p);
    return col;
}

// ---------------------------------------------------------------- screen

PeripheriquesScreen::PeripheriquesScreen(DatabaseService& db, const SessionUtilisateur* session,
                                         ImprimanteTicket& imprimante, const Horloge& horloge, const QString& cle,
                                         QWidget* parent)
    : EcranParametres(db, session, cle, icones::imprimante, QStringLiteral("Périphériques"), parent),
      imprimante_(imprimante),
      horloge_(horloge) {
    setObjectName(QStringLiteral("PeripheriquesScreen"));
    charger();
}

void PeripheriquesScreen::charger() {
    chargerConfig([this](ConfigCave c) {
        _config = c;
        onglet_ = new ImpressionTicketTab(session(), imprimante_, c.nom, c.telephone, c.adresse, c.devise, horloge_);
        montrerContenu(onglet_);
    });
}
