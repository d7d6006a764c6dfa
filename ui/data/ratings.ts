/** The user's song ratings: love (1), dislike (-1) or none. */
import { apiRequest, apiUrl, segment, type ApiAuth, type ApiResource } from "./webApi";

function ratingUrl(songId: string): string {
  return apiUrl(`/me/ratings/songs/${segment(songId)}`);
}

function ratingBody(value: 1 | -1) {
  return { type: "ratings", attributes: { value } };
}

/** PUTs the rating, or DELETEs it when `value` is null; fails with `failurePrefix` + "HTTP " + status. */
async function writeRating(songId: string, auth: ApiAuth, value: 1 | -1 | null, failurePrefix: string): Promise<void> {
  const response =
    value === null
      ? await apiRequest(ratingUrl(songId), auth, { method: "DELETE" })
      : await apiRequest(ratingUrl(songId), auth, { method: "PUT", body: ratingBody(value) });
  if (!response.ok) throw new Error(`${failurePrefix}HTTP ${response.status}`);
}

/** Whether the user loves the song; no rating (404) means not. */
export async function apiFetchSongRating(developerToken: string, userToken: string, songId: string): Promise<boolean> {
  const id = songId.trim();
  if (!id) return false;
  const response = await apiRequest(ratingUrl(id), { developerToken, userToken });
  if (response.status === 404) return false;
  if (!response.ok) throw new Error(`查询歌曲评分失败: HTTP ${response.status}`);
  const answer = (await response.json()) as { data?: ApiResource[] };
  return answer.data?.[0]?.attributes?.value === 1;
}

export async function apiSetSongRating(developerToken: string, userToken: string, songId: string, loved: boolean): Promise<void> {
  const id = songId.trim();
  if (!id) throw new Error("歌曲 ID 不能为空");
  await writeRating(id, { developerToken, userToken }, loved ? 1 : null, `${loved ? "添加" : "取消"}喜爱歌曲失败: `);
}

export async function apiSetSongDislike(developerToken: string, userToken: string, songId: string, disliked: boolean): Promise<void> {
  const id = songId.trim();
  if (!id) throw new Error("歌曲 Catalog ID 不能为空");
  await writeRating(id, { developerToken, userToken }, disliked ? -1 : null, `${disliked ? "标记减少推荐" : "取消减少推荐"}失败: `);
}
