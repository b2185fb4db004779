/*
 * Shows one form for both creating and editing a client, and saves it in a task. The constructor
 * fills the fields from the client when there is one; _sauvegarder turns them back into plain
 * values and passes them to saveClient with the id and the balance first loaded. The dialog closes
 * with 1 only after a successful save and with 0 on cancel or the close button, which tells the
 * caller whether to reload.
 */
#include "screens/clients/dialog_client.h"

#include "core/theme/app_theme.h"
#include "core/widgets/apparence.h"
#include "core/utils/formatters.h"
#include "core/widgets/champ_filtre.h"
#include "core/widgets/indicateur.h"
#include "core/widgets/largeur_dialogue.h"
#include "core/widgets/tache.h"
#include "screens/shared/widgets/dialog_versement.h"
#include "screens/shared/widgets/dialogues_stock.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace formulaireclient {

// Text of the balance field, in whole units: a balance of 1500 gives "1500" and one of -250 keeps
// its sign. A balance that rounds to zero gives an empty field, not a 0 to erase before typing.
QString texteCreance(const Montant& solde) {
    const int64_t u = solde.arrondiUnites();
    return u == 0 ? QString() : QString::number(u);
}

}  // namespace formulaireclient

namespace {

// Stacks a label over an input. Adding the input to this layout moves it from the card, on which
// it was created, to the returned widget.
QWidget* champ(const QString& libelle, QLineEdit* edit, QWidget* parent) {
    auto* w = new QWidget(parent);
    auto* v = new QVBoxLayout(w);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(4);
    auto* l = new QLabel(libelle, w);
    apparence::texte(l, 0, 600);
    v->addWidget(l);
    v->addWidget(edit);
    return w;
}

}  // namespace

DialogClient::DialogClient(QWidget* contexte, ClientsService service, std::optional<Client> client,
                           std::optional<PaysInfo> pays)
    : DialogueSuperpose(contexte, responsiveDialogWidth(contexte, 520)),
      service_(service),
      client_(std::move(client)),
      _isEdit(client_.has_value()) {
    setObjectName(QStringLiteral("DialogClient"));
    definirFermableDehors(false);
    const ThemeTolvane& t = AppTheme::courant();

    auto* entete = new QWidget(carte());
    auto* he = new QHBoxLayout(entete);
    he->setContentsMargins(0, 0, 0, 0);
    auto* icone = new QLabel(entete);
    icone->setPixmap(icones::pixmap(_isEdit ? icones::crayon : icones::personneCoche,
                                    t.sombre ? t.primaire.lighter(170) : t.primaire, 26, devicePixelRatioF()));
    auto* titre = new QLabel(_isEdit ? QStringLiteral("Modifier le client") : QStringLiteral("Nouveau client"), entete);
    titre->setObjectName(QStringLiteral("titreFormulaire"));
    apparence::texte(titre, 17, 700);
    auto* fermer = new QToolButton(entete);
    fermer->setObjectName(QStringLiteral("fermerFormulaire"));
    fermer->setProperty("variante", "icone");
    fermer->setIcon(icones::icone(icones::fermer, RoleCouleur::texteSecondaire));
    // The explicit this is needed: the local button is also called fermer and hides the method of
    // that name.
    connect(fermer, &QToolButton::clicked, this, [this] { this->fermer(0); });
    he->addWidget(icone);
    he->addWidget(titre, 1);
    he->addWidget(fermer);
    contenu()->addWidget(entete);

    _nomCtrl = new QLineEdit(carte());
    _nomCtrl->setObjectName(QStringLiteral("nomClient"));
    _telCtrl = new QLineEdit(carte());
    _telCtrl->setObjectName(QStringLiteral("telephoneClient"));
    _telCtrl->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    // The formatter depends on the country given by the caller. The spaces shown in the number are
    // for display, and _sauvegarder removes them again.
    attacherFiltre(_telCtrl, TelephoneInputFormatter(pays));
    _adresseCtrl = new QLineEdit(carte());
    _adresseCtrl->setObjectName(QStringLiteral("adresseClient"));
    _creanceCtrl = new QLineEdit(carte());
    _creanceCtrl->setObjectName(QStringLiteral("creanceClient"));
    _creanceCtrl->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    stockdialogues::limiterAuxNombres(_creanceCtrl, 15, 2, true);  // clients.solde: DECIMAL(15,2)
    // For a new client the fields stay empty and _type keeps its initial value.
    if (client_) {
        _nomCtrl->setText(client_->nomComplet());
        _telCtrl->setText(formatTelephoneAffichage(client_->telephone));
        _adresseCtrl->setText(client_->adresse);
        _creanceCtrl->setText(formulaireclient::texteCreance(client_->solde));
        _type = client_->typeClient;
    }
    contenu()->addWidget(champ(QStringLiteral("Client *"), _nomCtrl, carte()));
    auto* rang = new QHBoxLayout();
    rang->setSpacing(12);
    rang->addWidget(champ(QStringLiteral("Téléphone"), _telCtrl, carte()), 1);
    rang->addWidget(champ(QStringLiteral("Adresse / Secteur"), _adresseCtrl, carte()), 1);
    contenu()->addLayout(rang);
    contenu()->addWidget(champ(QStringLiteral("Créance (FCFA)"), _creanceCtrl, carte()));

    auto* libType = new QLabel(QStringLiteral("Type de client"), carte());
    apparence::texte(libType, 0, 600);
    contenu()->addWidget(libType);
    types_ = new QComboBox(carte());
    types_->setObjectName(QStringLiteral("typeClient"));
    types_->addItem(QStringLiteral("Standard"), QStringLiteral("standard"));
    // A walk-in or imported type shows no entry and is kept unless "Standard" is picked.
    types_->setCurrentIndex(_type == u"standard" ? 0 : -1);
    // activated fires only when the user picks an entry, even the one already current, so a type
    // without an entry is not overwritten by the code setting the index.
    connect(types_, &QComboBox::activated, this, [this](int i) {
        const QString v = types_->itemData(i).toString();
        _type = v.isEmpty() ? QStringLiteral("standard") : v;
    });
    contenu()->addWidget(types_);

    auto* annuler = new QPushButton(QStringLiteral("Annuler"), carte());
    annuler->setObjectName(QStringLiteral("annuler"));
    annuler->setProperty("variante", "texte");
    connect(annuler, &QPushButton::clicked, this, [this] { this->fermer(0); });
    principal_ = new QPushButton(_isEdit ? QStringLiteral("Enregistrer") : QStringLiteral("Créer"), carte());
    principal_->setObjectName(QStringLiteral("enregistrerClient"));
    principal_->setProperty("variante", "rempli");
    anneau_ = new Indicateur(RoleCouleur::surAccent, 16, principal_);
    anneau_->hide();
    connect(principal_, &QPushButton::clicked, this, &DialogClient::_sauvegarder);
    ajouterAction(annuler);
    ajouterAction(principal_);
}

void DialogClient::_sauvegarder() {
    // A second click during a save and a name made only of spaces both do nothing. The trimming
    // serves this test alone; the name is passed on as typed.
    if (_enCours || _nomCtrl->text().trimmed().isEmpty()) return;
    _enCours = true;
    const QString texte = principal_->text();
    principal_->setEnabled(false);
    principal_->setText(QString());
    // The ring takes the place of the button's text, in the middle: on a button of 120 by 36 it
    // goes to 52, 10. The text was kept beforehand so that the callback can put it back.
    anneau_->move((principal_->width() - 16) / 2, (principal_->height() - 16) / 2);
    anneau_->show();
    const QString nom = _nomCtrl->text();
    // The number goes out without its display spaces: "77 123 45 67" becomes "771234567".
    const QString tel = _telCtrl->text().remove(QLatin1Char(' ')).trimmed();
    const QString adresse = _adresseCtrl->text();
    const QString type = _type;
    const Montant solde = Montant::lireSaisieCaisse(_creanceCtrl->text());
    const std::optional<qint64> id = client_ ? std::optional<qint64>(client_->id) : std::nullopt;
    // The balance as the form received it goes along with the typed one, so the service gets both.
    // For a new client this value and the id are both empty.
    const std::optional<Montant> soldeLu = client_ ? std::optional<Montant>(client_->solde) : std::nullopt;
    ClientsService svc = service_;
    tache::lancer(
        this,
        [svc, nom, tel, adresse, type, solde, id, soldeLu]() mutable {
            return svc.saveClient(nom, tel, adresse, type, solde, id, soldeLu);
        },
        [this, texte](tache::Issue<std::optional<Client>> r) {
            // The button is restored before the result is looked at, so after a failure the form
            // stays open with its input and can be sent again.
            _enCours = false;
            anneau_->hide();
            principal_->setText(texte);
            principal_->setEnabled(true);
            // A task that ends without error but returns no client is treated as a failure as
            // well.
            if (r.ok() && r->has_value()) {
                fermer(1);
                return;
            }
            _dialogAvertissement(
                this, QStringLiteral("Erreur"),
                tache::texteEchec(r, QStringLiteral("Erreur lors de l'enregistrement — vérifiez la connexion DB")));
        });
}
