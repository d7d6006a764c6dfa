// Every route module of the fake services. A new module is added here.

import * as catalog from "./catalog.mjs";
import * as control from "./control.mjs";
import * as library from "./library.mjs";
import * as media from "./media.mjs";
import * as musickit from "./musickit.mjs";
import * as storefront from "./storefront.mjs";
import * as tokenService from "./token-service.mjs";

export const routeModules = { catalog, control, library, media, musickit, storefront, tokenService };
