#pragma once
// The update client's data module: the SOAP client of the download-link request, which
// runs on the user-interface thread.
#include "soap/SoapClient.h"

class TDMUpdate {
public:
    TSoapClient HTTPRIO;
};
