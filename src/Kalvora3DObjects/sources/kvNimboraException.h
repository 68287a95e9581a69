#pragma once
// A failure of the cloud data service or the portal, with the text shown.
#include "kvErrors.h"

class NimboraException : public kv::EKvError
{
public:
    using kv::EKvError::EKvError;
};
