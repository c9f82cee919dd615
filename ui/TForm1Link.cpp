// Exchanges with the unit: connect, close, get, set, and the link's start and end.
#include "TForm1.h"

#include "ui_TForm1.h"

void TForm1::Button4Click(QObject* /*Sender*/) {}
void TForm1::Button5Click(QObject* /*Sender*/) {}
void TForm1::Button1Enter(QObject* /*Sender*/) {}
void TForm1::Button2Enter(QObject* /*Sender*/) {}

void TForm1::SetLinkStartValues() {}
void TForm1::ClosePortOnExit() {}
