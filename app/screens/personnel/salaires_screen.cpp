#include "screens/personnel/salaires_screen.h"

#include "core/theme/app_theme.h"
#include "core/utils/formatters.h"
#include "core/widgets/apparence.h"
#include "core/widgets/barre_message.h"
#include "core/widgets/confirmation.h"
#include "core/widgets/dialogue_superpose.h"
#include "core/widgets/tache.h"
#include "screens/shared/widgets/champ_date.h"
#include "screens/personnel/dialogs_paiement.h"
#include "screens/personnel/impression_personnel.h"
#include "screens/personnel/personnel_ui.h"
#include "screens/shared/widgets/barre_titre.h"
#include "services/droits_session.h"
#include "services/parametres_service.h"
#include "services/session_utilisateur.h"

#include <QComboBox>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

using namespace personnelecran;

SalairesModele::SalairesModele(const SessionUtilisateur& session, QObject* parent)
    : QAbstractTableModel(parent), session_(session) {}

void SalairesModele::definir(const QList<SalairePaiement>& l) {
    beginResetModel();
    liste_ = l;
    endResetModel();
}

QVariant SalairesModele::data(const QModelIndex& i, int role) const {
    if (!i.isValid() || i.row() >= liste_.size()) return {};
    const SalairePaiement& p = liste_.at(i.row());
    const int c = i.column();
    const bool deduit = p.deduction_avance > Montant();
    switch (role) {
        case Qt::DisplayRole:
            switch (c) {
                case Date:
                    return p.date_paiement.toString(kDf);
                case Salarie:
                    return p.employe_nom;
                case Periode:
                    return Formatters::moisAnneeAffichage(p.periode);
                case Brut:
                    return _nfMontant(p.montant_brut);
                case Deduction:
                    return deduit ? QStringLiteral("-") + _nfMontant(p.deduction_avance) : QStringLiteral("—");
                case Net:
                    return _nfMontant(p.montant_net);
                case Mode:
                    return _modeLabel(p.mode_paiement);
                default:
                    return {};
            }
        case Qt::DecorationRole:
            if (c == Imprimer)
                return icones::icone(icones::imprimante,
                                     AppTheme::courant().sombre ? QColor(0x7F, 0xB3, 0xE6) : couleurs::marine);
            if (c == Modifier && SalairesEtat::modifiable(p, session_))
                return icones::icone(icones::crayon,
                                     AppTheme::courant().sombre ? QColor(0x7F, 0xB3, 0xE6) : couleurs::marine);
            if (c == Annuler && SalairesEtat::annulable(p, session_))
                return icones::icone(icones::annuler, couleurs::erreur);
            return {};
        case Qt::ToolTipRole:
            if (c == Imprimer) return QStringLiteral("Imprimer le bulletin");
            if (c == Modifier && SalairesEtat::modifiable(p, session_)) return QStringLiteral("Modifier");
            if (c == Annuler && SalairesEtat::annulable(p, session_)) return QStringLiteral("Annuler");
            return {};
        case Qt::ForegroundRole: {
            const bool sombre = AppTheme::courant().sombre;
            if (c == Deduction)
                return deduit ? (sombre ? QColor(0xEF, 0x9A, 0x9A) : couleurs::erreur) : QColor(0x9E, 0x9E, 0x9E);
            if (c == Net) return sombre ? QColor(0x81, 0xC7, 0x84) : couleurs::succes;
            return {};
        }
        case Qt::FontRole:
            if (c == Net) {
                QFont f;
                f.setBold(true);
                return f;
            }
            return {};
        case Qt::TextAlignmentRole:
            if (c == Brut || c == Deduction || c == Net) return int(Qt::AlignRight | Qt::AlignVCenter);
            if (c == Mode || c >= Imprimer) return int(Qt::AlignCenter);
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        default:
            return {};
    }
}

QVariant SalairesModele::headerData(int section, Qt::Orientation o, int role) const {
    if (o != Qt::Horizontal) return {};
    if (role == Qt::TextAlignmentRole) {
        if (section == Brut || section == Deduction || section == Net) return int(Qt::AlignRight | Qt::AlignVCenter);
        if (section == Mode) return int(Qt::AlignCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    }
    if (role != Qt::DisplayRole) return {};
    static const QStringList titres{"Date", "Salarié", "Période", "Brut", "Déduction", "Net payé", "Mode", "", "", ""};
    return titres.value(section);
}

SalairesScreen::SalairesScreen(DatabaseService& db, const SessionUtilisateur& session, const Horloge& horloge,
                               QWidget* parent)
    : QWidget(parent),
      db_(db),
      session_(session),
      horloge_(horloge),
      service_(db, session),
      employesService_(db, session),
      avancesService_(db, session),
      sanctionsService_(db, session),
      paramsService_(db, session),
      primesCalculService_(db),
      etat_(horloge.aujourdhui()) {
    setObjectName(QStringLiteral("SalairesScreen"));
    construire();
    _charger();
}

void SalairesScreen::construire() {
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    BarreTitre titre = barreTitre(this, icones::billets, QStringLiteral("Paiement des salaires"));
    titre.titre->setAlignment(Qt::AlignCenter);
    auto* rafraichir =
        personnelui::bouton(QString(), QStringLiteral("rafraichirSalaires"), icones::actualiser, titre.barre, "texte");
    connect(rafraichir, &QPushButton::clicked, this, [this] { _charger(); });
    titre.disposition->addWidget(rafraichir);
    v->addWidget(titre.barre);

    auto* contenu = new QWidget(this);
    auto* c = new QVBoxLayout(contenu);
    c->setContentsMargins(16, 10, 16, 12);
    c->setSpacing(8);
    v->addWidget(contenu, 1);

    auto* defile = new QScrollArea(contenu);
    defile->setObjectName(QStringLiteral("filtresSalaires"));
    defile->setFrameShape(QFrame::NoFrame);
    defile->setWidgetResizable(true);
    defile->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* barre = new QWidget(defile);
    auto* h = new QHBoxLayout(barre);
    h->setContentsMargins(0, 0, 0, 4);
    h->setSpacing(10);
    du_ = new ChampDate(QStringLiteral("Du"), etat_.du, barre);
    au_ = new ChampDate(QStringLiteral("Au"), etat_.au, barre);
    connect(du_, &ChampDate::choisie, this, &SalairesScreen::definirDu);
    connect(au_, &ChampDate::choisie, this, &SalairesScreen::definirAu);
    h->addWidget(du_, 0, Qt::AlignBottom);
    h->addWidget(au_, 0, Qt::AlignBottom);
    employe_ = new QComboBox(barre);
    employe_->setObjectName(QStringLiteral("filtreEmployeSalaires"));
    employe_->setMinimumWidth(180);
    connect(employe_, &QComboBox::activated, this, [this](int i) {
        const QVariant d = employe_->itemData(i);
        choisirEmploye(d.isValid() ? std::optional<qint64>(d.toLongLong()) : std::nullopt);
    });
    h->addWidget(employe_, 0, Qt::AlignBottom);
    mode_ = new QComboBox(barre);
    mode_->setObjectName(QStringLiteral("filtreModeSalaires"));
    mode_->addItem(QStringLiteral("Tous les modes"), QVariant());
    for (const auto& [libelle, valeur] : modesPaiement(true, true)) mode_->addItem(libelle, valeur);
    connect(mode_, &QComboBox::activated, this, [this](int i) {
        const QVariant d = mode_->itemData(i);
        choisirMode(d.isValid() ? std::optional<QString>(d.toString()) : std::nullopt);
    });
    h->addWidget(mode_, 0, Qt::AlignBottom);
    auto* filtrer =
        personnelui::bouton(QStringLiteral("Filtrer"), QStringLiteral("filtrerSalaires"), icones::loupe, barre);
    connect(filtrer, &QPushButton::clicked, this, [this] { _charger(); });
    h->addWidget(filtrer, 0, Qt::AlignBottom);
    h->addStretch(1);
    if (session_.hasSousAccess(codeDroit(Droit::salairesCreer))) {
        nouveau_ = personnelui::bouton(QStringLiteral("Nouveau paiement"), QStringLiteral("nouveauPaiement"),
                                       icones::plus, barre, "rempli");
        connect(nouveau_, &QPushButton::clicked, this, &SalairesScreen::_ouvrirDialog);
        h->addWidget(nouveau_, 0, Qt::AlignBottom);
    }
    defile->setWidget(barre);
    defile->setFixedHeight(barre->sizeHint().height() + 14);
    c->addWidget(defile);

    pile_ = new QStackedWidget(contenu);
    auto* attente = new QLabel(QStringLiteral("Chargement..."), pile_);
    attente->setAlignment(Qt::AlignCenter);
    auto* vide = new QLabel(QStringLiteral("Aucun paiement ne correspond"), pile_);
    vide->setObjectName(QStringLiteral("videSalaires"));
    vide->setAlignment(Qt::AlignCenter);
    apparence::ton(vide, apparence::Ton::secondaire);
    table_ = new QTableView(pile_);
    personnelui::preparerTable(table_, QStringLiteral("tableSalaires"));
    modele_ = new SalairesModele(session_, table_);
    table_->setModel(modele_);
    connect(table_, &QTableView::clicked, this, [this](const QModelIndex& i) {
        if (!i.isValid()) return;
        const SalairePaiement p = modele_->paiement(i.row());
        if (i.column() == SalairesModele::Imprimer) _imprimer(p);
        if (i.column() == SalairesModele::Modifier && SalairesEtat::modifiable(p, session_)) _ouvrirDialogModif(p);
        if (i.column() == SalairesModele::Annuler && SalairesEtat::annulable(p, session_)) _annuler(p);
    });
    pile_->addWidget(attente);
    pile_->addWidget(vide);
    pile_->addWidget(table_);
    c->addWidget(pile_, 1);

    auto* pied = new QWidget(contenu);
    pied->setObjectName(QStringLiteral("piedSalaires"));
    auto* fp = new QHBoxLayout(pied);
    fp->setContentsMargins(4, 6, 4, 0);
    fp->setSpacing(24);
    nombre_ = new QLabel(pied);
    nombre_->setObjectName(QStringLiteral("nombreSalaires"));
    apparence::ton(nombre_, apparence::Ton::secondaire);
    fp->addWidget(nombre_);
    fp->addStretch(1);
    auto total = [&](const QString& libelle, QLabel*& valeur, const char* nom, int taille) {
        auto* w = new QWidget(pied);
        auto* l = new QVBoxLayout(w);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(0);
        auto* t = new QLabel(libelle, w);
        t->setAlignment(Qt::AlignRight);
        apparence::texte(t, 11);
        apparence::ton(t, apparence::Ton::secondaire);
        valeur = new QLabel(w);
        valeur->setObjectName(QString::fromLatin1(nom));
        valeur->setAlignment(Qt::AlignRight);
        apparence::texte(valeur, taille, 700);
        l->addWidget(t);
        l->addWidget(valeur);
        fp->addWidget(w);
    };
    total(QStringLiteral("Déductions"), deductions_, "totalDeductionsSalaires", 14);
    total(QStringLiteral("Total net payé"), net_, "totalNetSalaires", 18);
    apparence::ton(deductions_, apparence::Ton::erreur);
    c->addWidget(pied);
    remplirEmployes();
    afficher();
}

void SalairesScreen::disposer() {
    auto* h = table_->horizontalHeader();
    h->setSectionResizeMode(QHeaderView::Fixed);
    static const int poids[] = {2, 3, 2, 2, 2, 2, 2};
    const int actions = 40;
    const int libre = std::max(560, table_->viewport()->width() - 3 * actions - 12);
    for (int col = 0; col < SalairesModele::Imprimer; ++col) h->resizeSection(col, libre * poids[col] / 15);
    h->resizeSection(SalairesModele::Imprimer, actions);
    h->resizeSection(SalairesModele::Modifier, actions);
    h->resizeSection(SalairesModele::Annuler, actions);
}

void SalairesScreen::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    disposer();
}

void SalairesScreen::remplirEmployes() {
    const QSignalBlocker b(employe_);
    employe_->clear();
    employe_->addItem(QStringLiteral("Tous les salariés"), QVariant());
    for (const Employe& e : etat_.employes) employe_->addItem(e.nomComplet(), e.id);
    employe_->setCurrentIndex(etat_.employe ? std::max(0, employe_->findData(*etat_.employe)) : 0);
}

void SalairesScreen::afficher() {
    const QList<SalairePaiement> l = etat_.paiementsFiltres();
    modele_->definir(l);
    pile_->setCurrentIndex(etat_.chargement ? 0 : (l.isEmpty() ? 1 : 2));
    nombre_->setText(etat_.texteNombre());
    deductions_->setText(_nfMontant(etat_.totalDeduit()));
    net_->setText(_nfMontant(etat_.totalNet()));
    disposer();
}

void SalairesScreen::_charger() {
    etat_.chargement = true;
    afficher();
    const SalairesService s = service_;
    const EmployesService e = employesService_;
    const AvancesSalaireService a = avancesService_;
    const QDate du = etat_.du, au = etat_.au;
    struct Lu {
        QList<SalairePaiement> paiements;
        QList<Employe> employes;
        QHash<qint64, Montant> soldes;
    };
    tache::lancer(
        this,
        [s, e, a, du, au] {
            // Each read on its own: one that fails leaves its list empty, as the others come.
            Lu l;
            try {
                l.paiements = s.getPaiements(du, au);
            } catch (const std::exception&) {
            }
            try {
                l.employes = e.getEmployes();
            } catch (const std::exception&) {
            }
            try {
                l.soldes = a.getSoldesParEmploye();
            } catch (const std::exception&) {
            }
            return l;
        },
        [this](tache::Issue<Lu> r) {
            etat_.paiements = r.ok() ? r->paiements : QList<SalairePaiement>{};
            etat_.employes = r.ok() ? r->employes : QList<Employe>{};
            etat_.soldes = r.ok() ? r->soldes : QHash<qint64, Montant>{};
            etat_.chargement = false;
            ++termines_;
            remplirEmployes();
            afficher();
        });
}

void SalairesScreen::definirDu(const QDate& d) {
    etat_.du = d;
    du_->definirDate(d);
}

void SalairesScreen::definirAu(const QDate& d) {
    etat_.au = d;
    au_->definirDate(d);
}

void SalairesScreen::choisirEmploye(std::optional<qint64> id) {
    etat_.employe = id;
    employe_->setCurrentIndex(id ? std::max(0, employe_->findData(*id)) : 0);
    afficher();
}

void SalairesScreen::choisirMode(const std::optional<QString>& mode) {
    etat_.mode = mode;
    mode_->setCurrentIndex(mode ? std::max(0, mode_->findData(*mode)) : 0);
    afficher();
}

void SalairesScreen::_ouvrirDialog() {
    if (etat_.employes.isEmpty()) {
        BarreMessage::erreur(this, QStringLiteral("Créez d'abord un salarié."));
        return;
    }
    DatabaseService* db = &db_;
    tache::lancer(
        this, [db] { return ParametresLecture(*db).getConfig(); },
        [this](tache::Issue<ConfigCave> r) {
            const ConfigCave config = r.ok() ? *r : ConfigCave{};
            auto* d = new DialogPaiementSalaire(
                this, {service_, sanctionsService_, paramsService_, primesCalculService_, avancesService_},
                etat_.employes, etat_.soldes, horloge_.aujourdhui(), config.mobileMoneyActif, config.carteActif);
            connect(d, &DialogPaiementSalaire::enregistre, this, [this, d] {
                d->fermer(1);
                _charger();
            });
            d->ouvrir();
            emit dialogOuvert(d);
        });
}

void SalairesScreen::_ouvrirDialogModif(const SalairePaiement& p) {
    DatabaseService* db = &db_;
    tache::lancer(
        this, [db] { return ParametresLecture(*db).getConfig(); },
        [this, p](tache::Issue<ConfigCave> r) {
            const ConfigCave config = r.ok() ? *r : ConfigCave{};
            auto* d = new DialogModifierPaiementSalaire(this, service_, p, config.mobileMoneyActif, config.carteActif);
            connect(d, &DialogModifierPaiementSalaire::enregistre, this, [this, d] {
                d->fermer(1);
                _charger();
            });
            d->ouvrir();
            emit dialogOuvert(d);
        });
}

void SalairesScreen::_annuler(const SalairePaiement& p) {
    const qint64 id = p.id;
    DialogueSuperpose* d =
        confirmer(this,
                  {QStringLiteral("Annuler ce paiement"), SalairesEtat::questionAnnulation(p),
                   QStringLiteral("Oui, annuler"), QStringLiteral("Non")},
                  [this, id](bool oui) {
                      if (!oui) return;
                      const SalairesService s = service_;
                      tache::lancer(
                          this, [s, id] { return s.annulerPaiement(id); },
                          [this](tache::Issue<ResultatAnnulation> r) {
                              if (r.ok() && r->succes) {
                                  BarreMessage::succes(this, QStringLiteral("Paiement annulé"));
                                  _charger();
                                  return;
                              }
                              const QString m = r.ok() ? r->message.value_or(QString()) : r.erreur;
                              BarreMessage::erreur(this, m.isEmpty() ? QStringLiteral("Impossible d'annuler") : m);
                          });
                  });
    d->setObjectName(QStringLiteral("confirmationAnnulationPaiement"));
    emit dialogOuvert(d);
}

void SalairesScreen::_imprimer(const SalairePaiement& p) {
    const QList<Employe> employes = etat_.employes;
    impressionpersonnel::choisir(
        this, db_, QStringLiteral("Impression bulletin de paie"), [p, employes](const ConfigCave& config) {
            return impressionpersonnel::bulletin(SalairesEtat::_bulletinData(p, employes, config));
        });
}
