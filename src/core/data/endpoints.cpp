/*
 * Hands out one shared, mutable Endpoints, built on first use.
 */
#include "core/data/endpoints.h"

Endpoints &Endpoints::current()
{
    static Endpoints endpoints;
    return endpoints;
}
