/** The user's stations: the personal one and the discovery stations among the recommendations. */
import type { Station } from "../shared/trackTypes";
import { dbSavePlaylists } from "../foundation/db";
import { artworkOf } from "./resourceMapping";
import { apiGetJson, apiRequest, apiUrl, segment, type ApiResource } from "./webApi";
import { stationRecordOf } from "./writeThrough";

const PERSONAL_STATION_NAME = "我的电台";

/** A discovery station is known by its name. */
export function isDiscoveryStationName(name: string): boolean {
  return name.includes("探索") || name.includes("发现") || name.toLowerCase().includes("discovery");
}

/**
 * The user's personal station (asked with the user token: the answer is the
 * signed-in user's) and the discovery stations of the recommendations. Either
 * request may fail alone; only when the personal one failed and the
 * recommendations gave nothing does the call fail, with the personal one's error.
 */
export async function apiFetchPersonalStations(developerToken: string, userToken: string, storefront: string): Promise<Station[]> {
  const stations: Station[] = [];
  const auth = { developerToken, userToken };
  const personalUrl = apiUrl(`/catalog/${segment(storefront)}/stations`, { "filter[identity]": "personal" });
  let personalFailure: unknown = null;
  try {
    const personal = await apiGetJson<{ data?: ApiResource[] }>(personalUrl, auth, "获取个人电台失败: ");
    const first = personal.data?.[0];
    if (first?.id) {
      stations.push({ id: first.id, name: PERSONAL_STATION_NAME, artworkUrl: artworkOf(first.attributes), type: "personal" });
    }
  } catch (error) {
    console.warn("[Personal station]", error);
    personalFailure = error;
  }

  const recommendations = await apiRequest(apiUrl("/me/recommendations"), auth);
  if (recommendations.ok) {
    const groups = ((await recommendations.json()) as { data?: ApiResource[] }).data ?? [];
    for (const item of groups.flatMap((group) => group.relationships?.contents?.data ?? [])) {
      const name = item.attributes?.name ?? "";
      if (item.type !== "stations" || !isDiscoveryStationName(name)) continue;
      if (stations.some((station) => station.id === item.id)) continue;
      stations.push({ id: item.id, name, artworkUrl: artworkOf(item.attributes), type: "discovery" });
    }
  }

  if (personalFailure !== null && stations.length === 0) throw personalFailure;
  if (stations.length > 0) {
    dbSavePlaylists(stations.map(stationRecordOf)).catch((error: unknown) => console.error("[SQLite save_stations]", error));
  }
  return stations;
}
