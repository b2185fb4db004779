#pragma once
// The small warning of the drink-credit dialogs: an orange sign and a title, the message, "OK".

#include <QString>

class QWidget;

void alerteConsignation(QWidget* contexte, const QString& titre, const QString& message);
