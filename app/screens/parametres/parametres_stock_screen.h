#pragma once
// The stock settings page: the warehouse switch, product pictures, crate quantities and the default
// minimum stock of the shop record. The tab edits working copies and hands a full copy of the loaded
// configuration with its four fields replaced to the page, which saves it and reloads in place. A
// configuration that could not be read is shown with a notice and never saved.

#include "models/parametres.h"
#include "screens/parametres/composants_parametres.h"

#include <QPointer>

#include <functional>
#include <optional>

class Interrupteur;
class QLineEdit;

class ParametresStockTab : public OngletConfiguration {
    Q_OBJECT
public:
    ParametresStockTab(ConfigCave config, Sauver sauver, QWidget* parent = nullptr);

    ConfigCave configSaisie() const override;
    void sauvegarder();

    Interrupteur* magasin() const { return magasin_; }
    Interrupteur* images() const { return images_; }
    Interrupteur* qteCasier() const { return qteCasier_; }
    QLineEdit* seuil() const { return seuil_; }
    DeuxColonnes* colonnes() const { return colonnes_; }

private:
    Sauver sauver_;
    Interrupteur* magasin_;
    Interrupteur* images_;
    Interrupteur* qteCasier_;
    QLineEdit* seuil_;
    DeuxColonnes* colonnes_;
};

class ParametresStockScreen : public EcranParametres {
    Q_OBJECT
public:
    ParametresStockScreen(DatabaseService& db, const SessionUtilisateur* session, const QString& cle,
                          QWidget* parent = nullptr);
    ParametresStockTab* onglet() const { return onglet_; }
    const std::optional<ConfigCave>& config() const { return config_; }

protected:
    void charger() override;

private:
    std::optional<ConfigCave> config_;
    QPointer<ParametresStockTab> onglet_;
};
