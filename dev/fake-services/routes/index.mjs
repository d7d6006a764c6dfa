// Every route module of the fake services. A new module is added here.

import * as catalog from "./catalog.mjs";
import * as control from "./control.mjs";
import * as library from "./library.mjs";
import * as lyrics from "./lyrics.mjs";
import * as media from "./media.mjs";
import * as musickit from "./musickit.mjs";
import * as protectedMedia from "./protected-media.mjs";
import * as scrobbling from "./scrobbling.mjs";
import * as storefront from "./storefront.mjs";
import * as tokenService from "./token-service.mjs";
import * as updateFeed from "./update-feed.mjs";

export const routeModules = { catalog, control, library, lyrics, media, musickit, protectedMedia, scrobbling, storefront, tokenService, updateFeed };
