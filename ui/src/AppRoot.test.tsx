import { render, screen } from "@testing-library/react";
import { expect, it } from "vitest";
import { AppRoot } from "./AppRoot";

it("renders the application name", () => {
  render(<AppRoot />);
  expect(screen.getByRole("heading", { name: "Fenwa" })).toBeInTheDocument();
});
